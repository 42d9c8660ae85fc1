// What the compression needs to know of the pages before the image passes
// run: how many there are and the largest page side, read in one walk of the
// page tree that lets go of each page once looked at.
#pragma once

#include <cstddef>

#include "compress/qpdf_model.h"

namespace folvane::compress {

struct PageSurvey {
  std::size_t pages = 0;    // the leaves of the page tree, dictionaries only
  float largest_side = 0;   // as largest_page_side finds it; 0 for none
};

// Walks the page tree by a list of work (each node once, so a looping tree
// ends), counting every leaf as a page; a kid that is no dictionary is
// passed over, as qpdf's page listing drops it. A page's media box is its
// own or the nearest ancestor's within the depth largest_page_side follows.
// Each page is let go of (let_go) once looked at: the reading is left
// without its pages.
PageSurvey survey_and_drop_pages(QPDF& pdf);

}  // namespace folvane::compress
