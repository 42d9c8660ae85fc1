// A file of many small A4 pages, written byte by byte so that a file of
// 200,000 pages is made in a moment: the pages share one font and one
// content stream, except the first, which says "Eerste pagina", and the
// last, which says "Laatste pagina"; the others say "Pagina". The page tree
// has a node per thousand pages under its root, as writers make it.
#pragma once

#include "folvane/bridge/types.h"

namespace folvane::test {

bridge::Bytes many_pages_file(int pages);

}  // namespace folvane::test
