// Our own declarations of the PDFium types and constants the core uses. The
// library is loaded at run time (see pdfium_api.h), so no PDFium header is
// needed at build time; these match PDFium's public C interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace folvane::pdfium {

// Opaque handles, each a distinct pointer type as in PDFium's own headers.
using FPDF_ACTION = struct fpdf_action_t__*;
using FPDF_ANNOTATION = struct fpdf_annotation_t__*;
using FPDF_BITMAP = struct fpdf_bitmap_t__*;
using FPDF_DOCUMENT = struct fpdf_document_t__*;
using FPDF_FONT = struct fpdf_font_t__*;
using FPDF_FORMHANDLE = struct fpdf_form_handle_t__*;
using FPDF_LINK = struct fpdf_link_t__*;
using FPDF_PAGE = struct fpdf_page_t__*;
using FPDF_PAGEOBJECT = struct fpdf_pageobject_t__*;
using FPDF_PATHSEGMENT = struct fpdf_pathsegment_t*;
using FPDF_SCHHANDLE = struct fpdf_schhandle_t__*;
using FPDF_SIGNATURE = struct fpdf_signature_t__*;
using FPDF_TEXTPAGE = struct fpdf_textpage_t__*;

using FPDF_BOOL = int;
using FPDF_DWORD = unsigned long;
using FPDF_BYTESTRING = const char*;
// UTF-16LE text, as PDFium takes and returns it.
using FPDF_WIDESTRING = const unsigned short*;
using FPDF_WCHAR = unsigned short;
using FPDF_ANNOTATION_SUBTYPE = int;

struct FS_SIZEF {
  float width;
  float height;
};

struct FS_RECTF {
  float left;
  float top;
  float right;
  float bottom;
};

struct FS_MATRIX {
  float a, b, c, d, e, f;
};

struct FS_QUADPOINTSF {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};

// The form-fill callbacks handed to FPDFDOC_InitFormFillEnvironment. The core
// installs none: PDFium tests every callback for null before calling it. The
// block is larger than any version of the structure, all zero but the version.
struct FPDF_FORMFILLINFO {
  int version = 1;
  void* callbacks[64] = {};
};

// The writer that FPDF_SaveAsCopy hands the file's bytes to, block by block;
// WriteBlock answers nonzero on success.
struct FPDF_FILEWRITE {
  int version = 1;
  int (*WriteBlock)(FPDF_FILEWRITE* self, const void* data, unsigned long size) = nullptr;
};

// FPDF_GetLastError codes.
inline constexpr unsigned long FPDF_ERR_SUCCESS = 0;
inline constexpr unsigned long FPDF_ERR_UNKNOWN = 1;
inline constexpr unsigned long FPDF_ERR_FILE = 2;
inline constexpr unsigned long FPDF_ERR_FORMAT = 3;
inline constexpr unsigned long FPDF_ERR_PASSWORD = 4;
inline constexpr unsigned long FPDF_ERR_SECURITY = 5;
inline constexpr unsigned long FPDF_ERR_PAGE = 6;

// Render flags.
inline constexpr int FPDF_ANNOT = 0x01;
inline constexpr int FPDF_PRINTING = 0x800;
inline constexpr int FPDF_REVERSE_BYTE_ORDER = 0x10;

// Bitmap formats.
inline constexpr int FPDFBitmap_BGRA = 4;

// Annotation subtypes and flags.
inline constexpr FPDF_ANNOTATION_SUBTYPE FPDF_ANNOT_TEXT = 1;
inline constexpr FPDF_ANNOTATION_SUBTYPE FPDF_ANNOT_SQUARE = 5;
inline constexpr FPDF_ANNOTATION_SUBTYPE FPDF_ANNOT_LINK = 2;
inline constexpr int FPDF_ANNOT_FLAG_HIDDEN = 2;

// Comment annotations: the subtypes read as comments beside Text, the
// annotation colour type and the object type of a string value.
inline constexpr FPDF_ANNOTATION_SUBTYPE FPDF_ANNOT_LINE = 4;
inline constexpr FPDF_ANNOTATION_SUBTYPE FPDF_ANNOT_INK = 15;
inline constexpr int FPDFANNOT_COLORTYPE_Color = 0;
inline constexpr int FPDF_OBJECT_STRING = 3;

// Page object types.
inline constexpr int FPDF_PAGEOBJ_TEXT = 1;
inline constexpr int FPDF_PAGEOBJ_PATH = 2;
inline constexpr int FPDF_PAGEOBJ_IMAGE = 3;
inline constexpr int FPDF_PAGEOBJ_SHADING = 4;
inline constexpr int FPDF_PAGEOBJ_FORM = 5;

// Path segment types and bitmap formats read back from PDFium.
inline constexpr int FPDF_SEGMENT_LINETO = 0;
inline constexpr int FPDF_SEGMENT_BEZIERTO = 1;
inline constexpr int FPDF_SEGMENT_MOVETO = 2;
inline constexpr int FPDFBitmap_Gray = 1;
inline constexpr int FPDFBitmap_BGR = 2;
inline constexpr int FPDFBitmap_BGRx = 3;

// Path fill modes, line caps and joins, font types.
inline constexpr int FPDF_FILLMODE_NONE = 0;
inline constexpr int FPDF_FILLMODE_WINDING = 2;
inline constexpr int FPDF_LINECAP_ROUND = 1;
inline constexpr int FPDF_LINEJOIN_ROUND = 1;
inline constexpr int FPDF_FONT_TRUETYPE = 2;

// FPDFText_FindStart flags.
inline constexpr unsigned long FPDF_MATCHCASE = 0x00000001;
inline constexpr unsigned long FPDF_MATCHWHOLEWORD = 0x00000002;

// FPDF_GetFormType: the document has no interactive form.
inline constexpr int FORMTYPE_NONE = 0;

}  // namespace folvane::pdfium
