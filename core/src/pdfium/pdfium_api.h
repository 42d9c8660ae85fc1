// The PDFium functions the core calls, as one table of function pointers
// resolved by name when the library is bound (pdfium_loader.h).
//
// To use another PDFium function, add one line to FOLVANE_PDFIUM_FUNCTIONS:
//   X(name, return type, (parameter list))
// with the declaration from PDFium's public headers (types in
// pdfium_types.h), then call it through the table a job receives:
//   api.FPDFText_LoadPage(page)
// Binding fails, naming the function, when the library lacks it.
//
// Every call runs on the engine thread under pdfium_mutex(); the engine loop
// holds that lock while it runs a command or job, so code inside a job never
// takes it itself.
#pragma once

#include <mutex>

#include "pdfium/pdfium_types.h"

namespace folvane::pdfium {

// clang-format off
#define FOLVANE_PDFIUM_FUNCTIONS(X) \
  X(FPDF_InitLibrary,                void,            (void)) \
  X(FPDF_GetLastError,               unsigned long,   (void)) \
  X(FPDF_LoadMemDocument64,          FPDF_DOCUMENT,   (const void* data_buf, size_t size, FPDF_BYTESTRING password)) \
  X(FPDF_CreateNewDocument,          FPDF_DOCUMENT,   (void)) \
  X(FPDF_CloseDocument,              void,            (FPDF_DOCUMENT document)) \
  X(FPDF_GetPageCount,               int,             (FPDF_DOCUMENT document)) \
  X(FPDF_GetPageSizeByIndexF,        FPDF_BOOL,       (FPDF_DOCUMENT document, int page_index, FS_SIZEF* size)) \
  X(FPDF_SaveAsCopy,                 FPDF_BOOL,       (FPDF_DOCUMENT document, FPDF_FILEWRITE* file_write, FPDF_DWORD flags)) \
  X(FPDF_GetMetaText,                unsigned long,   (FPDF_DOCUMENT document, FPDF_BYTESTRING tag, void* buffer, unsigned long buflen)) \
  X(FPDF_GetSecurityHandlerRevision, int,             (FPDF_DOCUMENT document)) \
  X(FPDF_GetDocPermissions,          unsigned long,   (FPDF_DOCUMENT document)) \
  X(FPDF_GetSignatureCount,          int,             (FPDF_DOCUMENT document)) \
  X(FPDF_GetSignatureObject,         FPDF_SIGNATURE,  (FPDF_DOCUMENT document, int index)) \
  X(FPDFSignatureObj_GetContents,    unsigned long,   (FPDF_SIGNATURE signature, void* buffer, unsigned long length)) \
  X(FPDFSignatureObj_GetReason,      unsigned long,   (FPDF_SIGNATURE signature, void* buffer, unsigned long length)) \
  X(FPDFSignatureObj_GetTime,        unsigned long,   (FPDF_SIGNATURE signature, char* buffer, unsigned long length)) \
  X(FPDFSignatureObj_GetByteRange,   unsigned long,   (FPDF_SIGNATURE signature, int* buffer, unsigned long length)) \
  X(FPDFSignatureObj_GetSubFilter,   unsigned long,   (FPDF_SIGNATURE signature, char* buffer, unsigned long length)) \
  X(FPDF_ImportPagesByIndex,         FPDF_BOOL,       (FPDF_DOCUMENT dest_doc, FPDF_DOCUMENT src_doc, const int* page_indices, unsigned long length, int index)) \
  X(FPDFPage_New,                    FPDF_PAGE,       (FPDF_DOCUMENT document, int page_index, double width, double height)) \
  X(FPDF_GetFormType,                int,             (FPDF_DOCUMENT document)) \
  X(FPDFDOC_InitFormFillEnvironment, FPDF_FORMHANDLE, (FPDF_DOCUMENT document, FPDF_FORMFILLINFO* form_info)) \
  X(FPDFDOC_ExitFormFillEnvironment, void,            (FPDF_FORMHANDLE form)) \
  X(FPDFFont_Close,                  void,            (FPDF_FONT font)) \
  X(FPDF_LoadPage,                   FPDF_PAGE,       (FPDF_DOCUMENT document, int page_index)) \
  X(FPDF_ClosePage,                  void,            (FPDF_PAGE page)) \
  X(FPDF_GetPageWidthF,              float,           (FPDF_PAGE page)) \
  X(FPDF_GetPageHeightF,             float,           (FPDF_PAGE page)) \
  X(FPDF_GetPageBoundingBox,         FPDF_BOOL,       (FPDF_PAGE page, FS_RECTF* rect)) \
  X(FPDFPage_GetCropBox,             FPDF_BOOL,       (FPDF_PAGE page, float* left, float* bottom, float* right, float* top)) \
  X(FPDFPage_GetMediaBox,            FPDF_BOOL,       (FPDF_PAGE page, float* left, float* bottom, float* right, float* top)) \
  X(FPDFPage_GetRotation,            int,             (FPDF_PAGE page)) \
  X(FPDFPage_GenerateContent,        FPDF_BOOL,       (FPDF_PAGE page)) \
  X(FPDFPage_GetAnnotCount,          int,             (FPDF_PAGE page)) \
  X(FPDFPage_GetAnnot,               FPDF_ANNOTATION, (FPDF_PAGE page, int index)) \
  X(FPDFPage_CloseAnnot,             void,            (FPDF_ANNOTATION annot)) \
  X(FPDFAnnot_GetSubtype,            FPDF_ANNOTATION_SUBTYPE, (FPDF_ANNOTATION annot)) \
  X(FPDFAnnot_GetFlags,              int,             (FPDF_ANNOTATION annot)) \
  X(FPDFAnnot_SetFlags,              FPDF_BOOL,       (FPDF_ANNOTATION annot, int flags)) \
  X(FPDFAnnot_HasKey,               FPDF_BOOL,       (FPDF_ANNOTATION annot, FPDF_BYTESTRING key)) \
  X(FPDFAnnot_GetValueType,          int,             (FPDF_ANNOTATION annot, FPDF_BYTESTRING key)) \
  X(FPDFAnnot_GetStringValue,        unsigned long,   (FPDF_ANNOTATION annot, FPDF_BYTESTRING key, FPDF_WCHAR* buffer, unsigned long buflen)) \
  X(FPDFAnnot_GetRect,               FPDF_BOOL,       (FPDF_ANNOTATION annot, FS_RECTF* rect)) \
  X(FPDFAnnot_SetColor,              FPDF_BOOL,       (FPDF_ANNOTATION annot, int color_type, unsigned int R, unsigned int G, unsigned int B, unsigned int A)) \
  X(FPDFPage_RemoveAnnot,            FPDF_BOOL,       (FPDF_PAGE page, int index)) \
  X(FPDFAnnot_GetLink,               FPDF_LINK,       (FPDF_ANNOTATION annot)) \
  X(FPDFAnnot_GetAP,                 unsigned long,   (FPDF_ANNOTATION annot, int appearance_mode, FPDF_WCHAR* buffer, unsigned long buflen)) \
  X(FPDFLink_GetAction,              FPDF_ACTION,     (FPDF_LINK link)) \
  X(FPDFAction_GetType,              unsigned long,   (FPDF_ACTION action)) \
  X(FPDFAction_GetURIPath,           unsigned long,   (FPDF_DOCUMENT document, FPDF_ACTION action, void* buffer, unsigned long buflen)) \
  X(FPDFAction_GetFilePath,          unsigned long,   (FPDF_ACTION action, void* buffer, unsigned long buflen)) \
  X(FPDFBitmap_CreateEx,             FPDF_BITMAP,     (int width, int height, int format, void* first_scan, int stride)) \
  X(FPDFBitmap_FillRect,             FPDF_BOOL,       (FPDF_BITMAP bitmap, int left, int top, int width, int height, FPDF_DWORD color)) \
  X(FPDFBitmap_GetWidth,             int,             (FPDF_BITMAP bitmap)) \
  X(FPDFBitmap_GetHeight,            int,             (FPDF_BITMAP bitmap)) \
  X(FPDFBitmap_GetStride,            int,             (FPDF_BITMAP bitmap)) \
  X(FPDFBitmap_GetBuffer,            void*,           (FPDF_BITMAP bitmap)) \
  X(FPDFBitmap_Destroy,              void,            (FPDF_BITMAP bitmap)) \
  X(FPDF_RenderPageBitmap,           void,            (FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate, int flags)) \
  X(FPDF_FFLDraw,                    void,            (FPDF_FORMHANDLE form, FPDF_BITMAP bitmap, FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate, int flags)) \
  X(FPDF_PageToDevice,               FPDF_BOOL,       (FPDF_PAGE page, int start_x, int start_y, int size_x, int size_y, int rotate, double page_x, double page_y, int* device_x, int* device_y)) \
  X(FPDFPage_CountObjects,           int,             (FPDF_PAGE page)) \
  X(FPDFPage_GetObject,              FPDF_PAGEOBJECT, (FPDF_PAGE page, int index)) \
  X(FPDFPageObj_GetType,             int,             (FPDF_PAGEOBJECT page_object)) \
  X(FPDFPageObj_GetMatrix,           FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, FS_MATRIX* matrix)) \
  X(FPDFPageObj_GetRotatedBounds,    FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, FS_QUADPOINTSF* quad_points)) \
  X(FPDFPageObj_GetFillColor,        FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, unsigned int* R, unsigned int* G, unsigned int* B, unsigned int* A)) \
  X(FPDFTextObj_GetTextRenderMode,   int,             (FPDF_PAGEOBJECT text)) \
  X(FPDFTextObj_SetTextRenderMode,   FPDF_BOOL,       (FPDF_PAGEOBJECT text, int render_mode)) \
  X(FPDFTextObj_GetText,             unsigned long,   (FPDF_PAGEOBJECT text_object, FPDF_TEXTPAGE text_page, FPDF_WCHAR* buffer, unsigned long length)) \
  X(FPDFTextObj_GetFontSize,         FPDF_BOOL,       (FPDF_PAGEOBJECT text, float* size)) \
  X(FPDFTextObj_GetFont,             FPDF_FONT,       (FPDF_PAGEOBJECT text)) \
  X(FPDFFont_GetBaseFontName,        size_t,          (FPDF_FONT font, char* buffer, size_t length)) \
  X(FPDFFont_GetFamilyName,          size_t,          (FPDF_FONT font, char* buffer, size_t length)) \
  X(FPDFFont_GetFlags,               int,             (FPDF_FONT font)) \
  X(FPDFFont_GetWeight,              int,             (FPDF_FONT font)) \
  X(FPDFFont_GetIsEmbedded,          int,             (FPDF_FONT font)) \
  X(FPDFFont_GetGlyphWidth,          FPDF_BOOL,       (FPDF_FONT font, uint32_t glyph, float font_size, float* width)) \
  X(FPDFText_LoadPage,               FPDF_TEXTPAGE,   (FPDF_PAGE page)) \
  X(FPDFText_ClosePage,              void,            (FPDF_TEXTPAGE text_page)) \
  X(FPDFText_CountChars,             int,             (FPDF_TEXTPAGE text_page)) \
  X(FPDFText_GetUnicode,             unsigned int,    (FPDF_TEXTPAGE text_page, int index)) \
  X(FPDFText_IsGenerated,            int,             (FPDF_TEXTPAGE text_page, int index)) \
  X(FPDFText_HasUnicodeMapError,     int,             (FPDF_TEXTPAGE text_page, int index)) \
  X(FPDFText_GetLooseCharBox,        FPDF_BOOL,       (FPDF_TEXTPAGE text_page, int index, FS_RECTF* rect)) \
  X(FPDFText_GetCharOrigin,          FPDF_BOOL,       (FPDF_TEXTPAGE text_page, int index, double* x, double* y)) \
  X(FPDFText_GetCharAngle,           float,           (FPDF_TEXTPAGE text_page, int index)) \
  X(FPDFText_GetTextObject,          FPDF_PAGEOBJECT, (FPDF_TEXTPAGE text_page, int index)) \
  X(FPDFText_FindStart,              FPDF_SCHHANDLE,  (FPDF_TEXTPAGE text_page, FPDF_WIDESTRING findwhat, unsigned long flags, int start_index)) \
  X(FPDFText_FindNext,               FPDF_BOOL,       (FPDF_SCHHANDLE handle)) \
  X(FPDFText_GetSchResultIndex,      int,             (FPDF_SCHHANDLE handle)) \
  X(FPDFText_GetSchCount,            int,             (FPDF_SCHHANDLE handle)) \
  X(FPDFText_FindClose,              void,            (FPDF_SCHHANDLE handle)) \
  X(FPDFText_CountRects,             int,             (FPDF_TEXTPAGE text_page, int start_index, int count)) \
  X(FPDFText_GetRect,                FPDF_BOOL,       (FPDF_TEXTPAGE text_page, int rect_index, double* left, double* top, double* right, double* bottom)) \
  X(FPDFText_GetBoundedText,         int,             (FPDF_TEXTPAGE text_page, double left, double top, double right, double bottom, unsigned short* buffer, int buflen)) \
  X(FPDF_MovePages,                  FPDF_BOOL,       (FPDF_DOCUMENT document, const int* page_indices, unsigned long page_indices_len, int dest_page_index)) \
  X(FPDFPage_InsertObject,           void,            (FPDF_PAGE page, FPDF_PAGEOBJECT page_object)) \
  X(FPDFPageObj_Destroy,             void,            (FPDF_PAGEOBJECT page_object)) \
  X(FPDFPageObj_Transform,           void,            (FPDF_PAGEOBJECT page_object, double a, double b, double c, double d, double e, double f)) \
  X(FPDFPageObj_GetBounds,           FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, float* left, float* bottom, float* right, float* top)) \
  X(FPDFPageObj_SetFillColor,        FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, unsigned int R, unsigned int G, unsigned int B, unsigned int A)) \
  X(FPDFPageObj_SetStrokeColor,      FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, unsigned int R, unsigned int G, unsigned int B, unsigned int A)) \
  X(FPDFPageObj_SetStrokeWidth,      FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, float width)) \
  X(FPDFPageObj_SetLineCap,          FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, int line_cap)) \
  X(FPDFPageObj_SetLineJoin,         FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, int line_join)) \
  X(FPDFPageObj_CreateTextObj,       FPDF_PAGEOBJECT, (FPDF_DOCUMENT document, FPDF_FONT font, float font_size)) \
  X(FPDFText_SetText,                FPDF_BOOL,       (FPDF_PAGEOBJECT text_object, FPDF_WIDESTRING text)) \
  X(FPDFText_LoadFont,               FPDF_FONT,       (FPDF_DOCUMENT document, const uint8_t* data, uint32_t size, int font_type, FPDF_BOOL cid)) \
  X(FPDFText_LoadStandardFont,       FPDF_FONT,       (FPDF_DOCUMENT document, FPDF_BYTESTRING font)) \
  X(FPDFFont_GetFontData,            FPDF_BOOL,       (FPDF_FONT font, uint8_t* buffer, size_t buflen, size_t* out_buflen)) \
  X(FPDFPage_RemoveObject,           FPDF_BOOL,       (FPDF_PAGE page, FPDF_PAGEOBJECT page_object)) \
  X(FPDFPageObj_GetStrokeColor,      FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, unsigned int* R, unsigned int* G, unsigned int* B, unsigned int* A)) \
  X(FPDFPageObj_CreateNewPath,       FPDF_PAGEOBJECT, (float x, float y)) \
  X(FPDFPath_MoveTo,                 FPDF_BOOL,       (FPDF_PAGEOBJECT path, float x, float y)) \
  X(FPDFPath_LineTo,                 FPDF_BOOL,       (FPDF_PAGEOBJECT path, float x, float y)) \
  X(FPDFPath_BezierTo,               FPDF_BOOL,       (FPDF_PAGEOBJECT path, float x1, float y1, float x2, float y2, float x3, float y3)) \
  X(FPDFPath_Close,                  FPDF_BOOL,       (FPDF_PAGEOBJECT path)) \
  X(FPDFPath_SetDrawMode,            FPDF_BOOL,       (FPDF_PAGEOBJECT path, int fillmode, FPDF_BOOL stroke)) \
  X(FPDFPageObj_NewImageObj,         FPDF_PAGEOBJECT, (FPDF_DOCUMENT document)) \
  X(FPDFImageObj_SetBitmap,          FPDF_BOOL,       (FPDF_PAGE* pages, int count, FPDF_PAGEOBJECT image_object, FPDF_BITMAP bitmap)) \
  X(FPDFPage_CreateAnnot,            FPDF_ANNOTATION, (FPDF_PAGE page, FPDF_ANNOTATION_SUBTYPE subtype)) \
  X(FPDFAnnot_SetRect,               FPDF_BOOL,       (FPDF_ANNOTATION annot, const FS_RECTF* rect)) \
  X(FPDFAnnot_SetStringValue,        FPDF_BOOL,       (FPDF_ANNOTATION annot, FPDF_BYTESTRING key, FPDF_WIDESTRING value)) \
  X(FPDFText_GetCharBox,             FPDF_BOOL,       (FPDF_TEXTPAGE text_page, int index, double* left, double* right, double* bottom, double* top)) \
  X(FPDFPath_CountSegments,          int,             (FPDF_PAGEOBJECT path)) \
  X(FPDFPath_GetPathSegment,         FPDF_PATHSEGMENT, (FPDF_PAGEOBJECT path, int index)) \
  X(FPDFPathSegment_GetPoint,        FPDF_BOOL,       (FPDF_PATHSEGMENT segment, float* x, float* y)) \
  X(FPDFPathSegment_GetType,         int,             (FPDF_PATHSEGMENT segment)) \
  X(FPDFPathSegment_GetClose,        FPDF_BOOL,       (FPDF_PATHSEGMENT segment)) \
  X(FPDFPath_GetDrawMode,            FPDF_BOOL,       (FPDF_PAGEOBJECT path, int* fillmode, FPDF_BOOL* stroke)) \
  X(FPDFPageObj_GetStrokeWidth,      FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, float* width)) \
  X(FPDFFormObj_CountObjects,        int,             (FPDF_PAGEOBJECT form_object)) \
  X(FPDFFormObj_GetObject,           FPDF_PAGEOBJECT, (FPDF_PAGEOBJECT form_object, unsigned long index)) \
  X(FPDFImageObj_GetBitmap,          FPDF_BITMAP,     (FPDF_PAGEOBJECT image_object)) \
  X(FPDFImageObj_GetImagePixelSize, FPDF_BOOL,       (FPDF_PAGEOBJECT image_object, unsigned int* width, unsigned int* height)) \
  X(FPDFImageObj_GetRenderedBitmap,  FPDF_BITMAP,     (FPDF_DOCUMENT document, FPDF_PAGE page, FPDF_PAGEOBJECT image_object)) \
  X(FPDFPageObj_HasTransparency,     FPDF_BOOL,       (FPDF_PAGEOBJECT page_object)) \
  X(FPDFBitmap_GetFormat,            int,             (FPDF_BITMAP bitmap)) \
  X(FPDF_RenderPageBitmapWithMatrix, void,            (FPDF_BITMAP bitmap, FPDF_PAGE page, const FS_MATRIX* matrix, const FS_RECTF* clipping, int flags)) \
  X(FPDFPageObj_GetIsActive,         FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, FPDF_BOOL* active)) \
  X(FPDFPageObj_SetIsActive,         FPDF_BOOL,       (FPDF_PAGEOBJECT page_object, FPDF_BOOL active)) \
  X(FPDFPage_SetRotation,            void,            (FPDF_PAGE page, int rotate)) \
  X(FPDFPage_InsertObjectAtIndex,    FPDF_BOOL,       (FPDF_PAGE page, FPDF_PAGEOBJECT page_object, size_t index))
// clang-format on

// The bound library: one member per function of the list, named as in PDFium.
struct Pdfium {
// Turns one list entry into one member: X(FPDF_ClosePage, void, (FPDF_PAGE page)) becomes
// void(*FPDF_ClosePage)(FPDF_PAGE page) = nullptr. The parameter list carries its own parentheses,
// so its commas do not split it into more macro arguments. The null default means that a member
// may not be called before the table is bound.
#define FOLVANE_PDFIUM_MEMBER(NAME, RET, PARAMS) RET(*NAME) PARAMS = nullptr;
  // The same list is expanded again for kPdfiumFunctionNames, so members and names share one
  // order: FPDF_InitLibrary comes first in both. Reordering or adding an entry changes the
  // struct's layout, and all code that uses the table must then be rebuilt together. The members
  // have different function pointer types, so code that needs those types should expand the list
  // instead of walking the struct as an array.
  FOLVANE_PDFIUM_FUNCTIONS(FOLVANE_PDFIUM_MEMBER)
#undef FOLVANE_PDFIUM_MEMBER
};

// The names of every function in the list, in list order.
inline constexpr const char* kPdfiumFunctionNames[] = {
#define FOLVANE_PDFIUM_NAME(NAME, RET, PARAMS) #NAME,
    FOLVANE_PDFIUM_FUNCTIONS(FOLVANE_PDFIUM_NAME)
#undef FOLVANE_PDFIUM_NAME
};

// The one process-wide lock under which every PDFium call runs.
std::mutex& pdfium_mutex();

// An owned PDFium handle, released through the table's close function when
// it goes out of scope: Scoped<FPDF_BITMAP, &Pdfium::FPDFBitmap_Destroy>.
template <class Handle, auto Close>
class Scoped {
 public:
  // Owns nothing and has no table either. That is enough for a variable or member that is filled
  // later by move assignment, because reset() looks at the handle first and does not touch the
  // null table pointer.
  Scoped() = default;
  // Takes over the handle, which nobody else may close from now on. A null handle is accepted, so
  // the result of a creating call can be wrapped directly and tested afterwards, as ocr_text_layer
  // does with its text object. Only the address of the table is kept: the table must outlive the
  // guard, and a temporary Pdfium would leave a dangling pointer.
  Scoped(const Pdfium& api, Handle handle) : api_(&api), handle_(handle) {}
  // A copy would leave two guards with one handle and close it twice: a copied ScopedTextPage
  // would call FPDFText_ClosePage two times for the same text page. Ownership can only be handed
  // on with a move.
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  // Members are initialised in the order they are declared, so the table is copied first and then
  // the handle is taken. The source ends up with a null handle and its destructor closes nothing.
  // It keeps its table pointer, which does no harm, and it can be assigned to again. This is what
  // lets a function return a guard stored in a local variable.
  Scoped(Scoped&& o) noexcept : api_(o.api_), handle_(o.release()) {}
  // Closes what this guard held before taking over the other's handle. If a holds text page 1 and
  // b holds text page 2, then a = std::move(b) closes page 1 at once, leaves page 2 in a and
  // leaves b empty. That close is a PDFium call, so the assignment falls under the same thread and
  // lock rule as a direct call.
  Scoped& operator=(Scoped&& o) noexcept {
    // Without this test, moving a guard onto itself would close its handle in reset() and then
    // take back the null left there, so a live object would be gone without notice.
    if (this != &o) {
      // Has to come before both members are overwritten: the old handle is closed through the
      // table it came with, and once it is replaced nothing could close it any more.
      reset();
      // The table travels with the handle. A target made by the default constructor has a null
      // table pointer, and its next reset() would go through that pointer if just the handle were
      // taken.
      api_ = o.api_;
      // Taken with release() and not get(), because otherwise both guards would own the handle and
      // the second destructor would close it again.
      handle_ = o.release();
    }
    return *this;
  }
  // Also runs on early returns: when setting the text fails in ocr_text_layer, the object not yet
  // inserted is destroyed here. The guard must therefore go out of scope while the PDFium lock is
  // held. Local variables are destroyed in reverse order, so declare the guard of a document
  // before the guards of things that belong to it; the text page is then closed before its
  // document.
  ~Scoped() { reset(); }

  // Lends the handle for a call and keeps ownership. The caller must not close it, and must not
  // use it after this guard has been reset, assigned to or destroyed. When a call takes the object
  // over, as FPDFPage_InsertObject does, release() has to follow.
  Handle get() const { return handle_; }
  // Tells whether a handle is held, which after wrapping a creating call means that the call
  // succeeded. It is false again after a move, release() or reset(). Being explicit, it works in
  // an if but does not let a guard slip in as a number, for instance where a function takes an
  // FPDF_BOOL.
  explicit operator bool() const { return handle_ != nullptr; }
  // Gives up the handle without closing it, so the caller becomes responsible for it. Ignoring the
  // result leaks the object unless something else already owns it. A second call returns null.
  Handle release() {
    Handle h = handle_;
    // Cleared before the return, so that the destructor and later resets find nothing to close.
    // The local copy is needed because the value would otherwise be lost here.
    handle_ = nullptr;
    return h;
  }
  // Closes the handle before the end of the scope, for instance to end a search before its text
  // page is closed. Calling it twice closes once, and the empty guard can be filled again by move
  // assignment.
  void reset() {
    // Close points to a member of the table, so this first picks the function pointer and then
    // calls it: for ScopedBitmap it amounts to api_->FPDFBitmap_Destroy(handle_). The parentheses
    // around the selection are required, as a call binds tighter than ->*. The test does two jobs:
    // it keeps null from the close function and keeps an empty guard from going through a null
    // table pointer.
    if (handle_) (api_->*Close)(handle_);
    // Without this line an explicit reset() would be followed by a second close of the same handle
    // in the destructor.
    handle_ = nullptr;
  }

 private:
  // Borrowed and never freed here. It is a pointer and not a reference so that a guard can start
  // without a table and take another one in a move assignment. A handle that is not null needs a
  // table that is not null.
  const Pdfium* api_ = nullptr;
  // Null is the one sign of owning nothing, whether the guard was default constructed, moved from,
  // released or reset. Handle must therefore be a type that can be set to nullptr and compared
  // with it, as PDFium's pointer handles can.
  Handle handle_ = nullptr;
};

using ScopedDocument = Scoped<FPDF_DOCUMENT, &Pdfium::FPDF_CloseDocument>;
using ScopedAnnotation = Scoped<FPDF_ANNOTATION, &Pdfium::FPDFPage_CloseAnnot>;
using ScopedBitmap = Scoped<FPDF_BITMAP, &Pdfium::FPDFBitmap_Destroy>;
using ScopedTextPage = Scoped<FPDF_TEXTPAGE, &Pdfium::FPDFText_ClosePage>;
using ScopedSearch = Scoped<FPDF_SCHHANDLE, &Pdfium::FPDFText_FindClose>;
// A page object until a page takes it over (release() after inserting it).
using ScopedPageObject = Scoped<FPDF_PAGEOBJECT, &Pdfium::FPDFPageObj_Destroy>;

}  // namespace folvane::pdfium
