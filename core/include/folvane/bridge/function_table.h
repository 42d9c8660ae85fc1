// The one table of bridge functions. Ids are the native names sorted in
// ascending byte order, counted from 1. Both ends are built from this table:
// the core's dispatchers and bodies, the application's typed calls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "folvane/bridge/records.h"
#include "folvane/bridge/types.h"

namespace folvane::bridge {

// Version tag of this table and its encodings; both ends must agree.
inline constexpr std::int32_t kContentHash = 976612557;

// How the caller gets its reply. abi.h has an entry point for each: core_dispatch_async takes a
// port for the reply, core_dispatch_sync returns the reply itself. The mode says nothing about
// failure: pdf_remove_signatures (40) is Sync and can fail, pdf_find_font (20) is Async and
// cannot. Async comes first and so has the value 0, which is also what a zero-initialized FnInfo
// would hold.
enum class Mode { Async, Sync };

// X(id, native name, application method, mode, can fail, result, argument types...)
// clang-format off
#define FOLVANE_BRIDGE_FUNCTIONS(X) \
  X(1,  cert_chain_system,           coreApiSignCertChainSystem,           Async, true,  List<Bytes>, Str) \
  X(2,  cert_describe,               coreApiSignCertDescribe,              Async, true,  PdfCertificate, Bytes) \
  X(3,  cert_import_pfx,             coreApiSignCertImportPfx,             Async, true,  PdfCertificate, Bytes, Str) \
  X(4,  cert_list_system,            coreApiSignCertListSystem,            Async, true,  List<PdfCertificate>) \
  X(5,  cert_sign_system,            coreApiSignCertSignSystem,            Async, true,  Bytes, Str, Bytes, bool) \
  X(6,  cert_system_store_available, coreApiSignCertSystemStoreAvailable,  Sync,  false, bool) \
  X(7,  pdf_add_comment,             coreApiCommentsPdfAddComment,         Async, true,  PdfComment, u32, u32, f32, f32, Str, Opt<Str>) \
  X(8,  pdf_add_form_fields,         coreApiEditPdfAddFormFields,          Async, true,  Unit, u32, List<PdfNewField>) \
  X(9,  pdf_add_image,               coreApiEditPdfAddImage,               Async, true,  Unit, u32, u32, Bytes, u32, u32, PdfNormRect) \
  X(10, pdf_add_ink,                 coreApiEditPdfAddInk,                 Async, true,  Unit, u32, u32, PdfNormRect, List<PdfInkStroke>, u32, f32) \
  X(11, pdf_add_recognized_text,     none,                                 Async, true,  u32, u32, u32, List<PdfRecognizedText>) \
  X(12, pdf_add_text,                coreApiEditPdfAddText,                Async, true,  Unit, u32, u32, f32, f32, List<Str>, f32, f32, f32, u32, bool, bool, bool, Opt<Str>, Opt<Str>, Opt<Str>) \
  X(13, pdf_adopt_signatures,        coreApiLockPdfAdoptSignatures,        Async, true,  PdfLock, u32, Bytes) \
  X(14, pdf_can_print,               coreApiPrintPdfCanPrint,              Sync,  false, bool) \
  X(15, pdf_close,                   coreApiPdfPdfClose,                   Sync,  false, Unit, u32) \
  X(16, pdf_compress_bytes,          coreApiCompressPdfCompressBytes,      Async, true,  PdfCompressed, Bytes, PdfCompressLevel) \
  X(17, pdf_delete_comment,          coreApiCommentsPdfDeleteComment,      Async, true,  Unit, u32, u32, u32) \
  X(18, pdf_edit_object_text,        none,                                 Async, true,  PdfObjectEditResult, u32, u32, u32, Str, Opt<PdfFallbackFont>) \
  X(19, pdf_edit_text_block,         coreApiTextPdfEditTextBlock,          Async, true,  PdfBlockEditResult, u32, u32, List<u32>, Str, Opt<PdfFallbackFont>, bool, Opt<PdfLineLayout>) \
  X(20, pdf_find_font,               coreApiTextPdfFindFont,               Async, false, Opt<PdfFontMatch>, Str, Str, bool, bool) \
  X(21, pdf_find_text,               coreApiRedactPdfFindText,             Async, true,  List<PdfTextHit>, u32, Str, bool) \
  X(22, pdf_fonts_rescan,            coreApiTextPdfFontsRescan,            Async, false, Unit) \
  X(23, pdf_fonts_set_user_dir,      coreApiTextPdfFontsSetUserDir,        Async, false, Unit, Str) \
  X(24, pdf_get_metadata,            coreApiMetaPdfGetMetadata,            Async, true,  PdfMetadata, u32) \
  X(25, pdf_init,                    coreApiPdfPdfInit,                    Async, true,  Unit, Opt<Str>) \
  X(26, pdf_inspect_lock,            coreApiLockPdfInspectLock,            Async, true,  PdfLockInfo, Bytes) \
  X(27, pdf_list_comments,           coreApiCommentsPdfListComments,       Async, true,  List<PdfComment>, u32, u32) \
  X(28, pdf_lock_level,              coreApiLockPdfLockLevel,              Sync,  false, PdfLock, u32) \
  X(29, pdf_merge,                   coreApiPdfPdfMerge,                   Async, true,  PdfDocumentInfo, List<u32>) \
  X(30, pdf_move_comment,            coreApiCommentsPdfMoveComment,        Async, true,  Unit, u32, u32, u32, f32, f32) \
  X(31, pdf_ocr_built_in,            coreApiOcrPdfOcrBuiltIn,              Sync,  false, bool) \
  X(32, pdf_ocr_page,                coreApiOcrPdfOcrPage,                 Async, true,  u32, u32, u32, Opt<Str>) \
  X(33, pdf_open_bytes,              coreApiPdfPdfOpenBytes,               Async, true,  PdfDocumentInfo, Bytes, Opt<Str>) \
  X(34, pdf_open_file,               coreApiPdfPdfOpenFile,                Async, true,  PdfDocumentInfo, Str, Opt<Str>) \
  X(35, pdf_page_needs_ocr,          coreApiOcrPdfPageNeedsOcr,            Async, true,  bool, u32, u32) \
  X(36, pdf_page_words,              coreApiSearchPdfPageWords,            Async, true,  List<PdfSearchHit>, u32, u32) \
  X(37, pdf_print,                   coreApiPrintPdfPrint,                 Async, true,  Opt<u32>, u32, Str) \
  X(38, pdf_raise_lock,              coreApiLockPdfRaiseLock,              Sync,  false, Unit, u32, PdfLock) \
  X(39, pdf_redact,                  coreApiRedactPdfRedact,               Async, true,  u32,  u32, List<PdfRedaction>) \
  X(40, pdf_remove_signatures,       coreApiLockPdfRemoveSignatures,       Sync,  true,  PdfLock, u32) \
  X(41, pdf_remove_text_objects,     coreApiTextPdfRemoveTextObjects,      Async, true,  Unit, u32, u32, List<u32>) \
  X(42, pdf_render_page,             coreApiPdfPdfRenderPage,              Async, true,  PdfRendered, u32, u32, u32, u32) \
  X(43, pdf_reorder_pages,           coreApiEditPdfReorderPages,           Async, true,  Unit, u32, List<u32>) \
  X(44, pdf_reply_comment,           coreApiCommentsPdfReplyComment,       Async, true,  Unit, u32, u32, u32, Str, Opt<Str>, Opt<Str>) \
  X(45, pdf_restore_signatures,      coreApiLockPdfRestoreSignatures,      Sync,  true,  PdfLock, u32) \
  X(46, pdf_save,                    none,                                 Async, true,  Unit, u32, Str) \
  X(47, pdf_save_bytes,              coreApiEditPdfSaveBytes,              Async, true,  Bytes, u32) \
  X(48, pdf_save_bytes_locked,       coreApiLockPdfSaveBytesLocked,        Async, true,  Bytes, u32, PdfLock) \
  X(49, pdf_save_locked,             coreApiLockPdfSaveLocked,             Async, true,  Unit, u32, Str, PdfLock) \
  X(50, pdf_search_page,             coreApiSearchPdfSearchPage,           Async, true,  List<PdfSearchHit>, u32, u32, Str, bool) \
  X(51, pdf_select_all_text,         coreApiSearchPdfSelectAllText,        Async, true,  PdfTextSelection, u32, u32) \
  X(52, pdf_select_text,             coreApiSearchPdfSelectText,           Async, true,  PdfTextSelection, u32, u32, f32, f32, f32, f32) \
  X(53, pdf_set_comment_text,        coreApiCommentsPdfSetCommentText,     Async, true,  Unit, u32, u32, u32, Str) \
  X(54, pdf_set_metadata,            coreApiMetaPdfSetMetadata,            Async, true,  PdfMetadata, u32, PdfMetadataEdit) \
  X(55, pdf_sign_cancel,             coreApiSignPdfSignCancel,             Sync,  false, Unit, u32) \
  X(56, pdf_sign_finish,             coreApiSignPdfSignFinish,             Async, true,  Bytes, u32, Bytes) \
  X(57, pdf_sign_prepare,            coreApiSignPdfSignPrepare,            Async, true,  PdfSignRequest, ByteView, List<Bytes>, Opt<Str>, Opt<Str>, Opt<Str>) \
  X(58, pdf_signature_state,         coreApiLockPdfSignatureState,         Sync,  false, PdfSignatureState, u32) \
  X(59, pdf_text_block_placement,    coreApiTextPdfTextBlockPlacement,     Async, true,  PdfBlockPlacement, u32, u32, List<u32>) \
  X(60, pdf_text_blocks,             coreApiTextPdfTextBlocks,             Async, true,  List<PdfTextBlock>, u32, u32) \
  X(61, pdf_text_items,              coreApiTextPdfTextItems,              Async, true,  List<PdfTextItem>, u32, u32) \
  X(62, pdf_write_file,              coreApiLockPdfWriteFile,              Async, true,  Unit, Str, Bytes)
// clang-format on

inline constexpr int kFunctionCount = 62;

// Compile-time description of one bridge function.
template <int Id>
struct Fn;

// Turns one row into a specialization of Fn. What follows RESULT becomes the argument tuple, so in
// row 39 the first u32 is the result and Args is std::tuple<u32, List<PdfRedaction>>; row 4 ends
// at its result and gets std::tuple<>. A result type must not contain a bare comma, since the
// preprocessor would cut it there and push the rest into Args. The names are stored as text, so a
// row without an application method has app_method equal to "none", not an empty string.
#define FOLVANE_DEFINE_FN(ID, NAME, APP, MODE, FAILS, RESULT, ...) \
  template <>                                                      \
  struct Fn<ID> {                                                  \
    static constexpr int id = ID;                                  \
    static constexpr std::string_view name = #NAME;                \
    static constexpr std::string_view app_method = #APP;           \
    static constexpr Mode mode = Mode::MODE;                       \
    static constexpr bool can_fail = FAILS;                        \
    using Result = RESULT;                                         \
    using Args = std::tuple<__VA_ARGS__>;                          \
  };
// Defines Fn<1> to Fn<62>. The primary template has no body, so using another id, such as Fn<0> or
// Fn<63>, as a complete type stops the build, and so does an id that occurs twice. A new name goes
// in at its sorted place and shifts every id after it: pdf_copy would become 17 and
// pdf_delete_comment 18. In byte order the underscore comes before the small letters, which is why
// pdf_text_block_placement (59) precedes pdf_text_blocks (60). kFunctionCount has to grow with the
// table.
FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_DEFINE_FN)
#undef FOLVANE_DEFINE_FN

// Run-time view of the table, for tests and diagnostics.
struct FnInfo {
  // Counted from 1, so the entry for an id sits at index id - 1.
  int id;
  // Views a string literal made from the row, so it stays valid for the whole run and can be
  // copied freely.
  std::string_view name;
  Mode mode;
  // Copied from the row and independent of mode. The result and argument types have no field here,
  // because types cannot be stored in a run-time value; they are reached through Fn<Id>.
  bool can_fail;
};

// Expands the same rows a second time, now as values; the unused argument types vanish in the
// macro's variadic part. The outer braces belong to std::array, the inner ones to the array it
// wraps. Rows must stand in ascending id order without gaps, since lookups use the position and
// not the id field. More rows than kFunctionCount do not compile. Fewer rows do, and leave entries
// at the end with id 0, an empty name and mode Async.
inline constexpr std::array<FnInfo, kFunctionCount> kFunctions = {{
#define FOLVANE_FN_INFO(ID, NAME, APP, MODE, FAILS, RESULT, ...) {ID, #NAME, Mode::MODE, FAILS},
    FOLVANE_BRIDGE_FUNCTIONS(FOLVANE_FN_INFO)
#undef FOLVANE_FN_INFO
}};

// The range is tested before the table is read, so 0, negative ids and ids above 62 give false
// without touching the array. For 62 the entry read is kFunctions[61], the last one. Being
// constexpr, the test also works in a static_assert.
constexpr bool is_async_id(int id) { return id >= 1 && id <= kFunctionCount && kFunctions[id - 1].mode == Mode::Async; }
// Not the opposite of is_async_id: an id outside the table, such as 63, is neither. For 6 the
// entry at index 5 is Sync, so this gives true and is_async_id false.
constexpr bool is_sync_id(int id) { return id >= 1 && id <= kFunctionCount && kFunctions[id - 1].mode == Mode::Sync; }

}  // namespace folvane::bridge
