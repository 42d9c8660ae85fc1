// Names as a PDF spells them. A name in the object model holds its
// characters decoded ("/#23Sq" is read as "/#Sq"); in a content stream or a
// /DA string it stands as written, with "#xx" escapes.
#pragma once

#include <qpdf/QPDF.hh>

#include <string>

namespace folvane::merge {

// The characters of a name token as written ("/#23Sq" gives "/#Sq"); a "#"
// not followed by two hexadecimal digits stands for itself.
std::string name_of_token(const std::string& token);

// A name (with its "/") written as a token: "#", delimiters, white space
// and bytes outside printable ASCII as "#xx".
std::string name_token(const std::string& name);

}  // namespace folvane::merge
