// Save as on the real core writes the file the user agreed to replace, and
// no other: the agreed file is kept by the bytes of its path (a link named
// in UTF-8 that leads to a name that is no UTF-8, a link to a folder whose
// name is no UTF-8), and a name swapped for a link between the question and
// the write makes the chooser come back with the reason, nothing written.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "core/files/raw_file_names.h"
#include "core/viewer/viewer_state.h"
#include "edit_session_saving/placements_fixture.h"
#include "fixtures/pdf_fixtures.h"
#include "support/await.h"
#include "support/raw_named_files.h"
#include "support/real_core.h"
#include "support/real_core_document.h"
#include "support/viewer_on_core.h"

namespace folvane::app {
namespace {

using test::checkMarkAt;

QByteArray bytesAt(const QByteArray& path) {
  // Read by the bytes of the path: a name that is no UTF-8 is read as it is.
  FILE* f = std::fopen(path.constData(), "rb");
  if (!f) return {};
  QByteArray all;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, static_cast<qsizetype>(n));
  std::fclose(f);
  return all;
}

// The names in a folder, as the bytes the file system holds.
QList<QByteArray> namesIn(const QByteArray& folder) {
  QList<QByteArray> names;
  if (DIR* d = ::opendir(folder.constData())) {
    while (const dirent* e = ::readdir(d)) {
      const QByteArray n(e->d_name);
      if (n != "." && n != "..") names << n;
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool isLink(const QByteArray& path) {
  struct stat st {};
  return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

class SaveToAgreedFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folvane::test::startEngine();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(dir_.isValid());
    ASSERT_NO_FATAL_FAILURE(test::openViewerOnCore(dir_, QStringLiteral("brief.pdf"), {}, doc_, viewer_, notices_,
                                                    [](const RecentFile&) {}));
    ViewerFlowDialogs d;
    // The chooser's answer: the file chosen and the file agreed to, each
    // as the chooser hands them on (addresses that keep the bytes).
    d.saveLocation = [this](const QString&, const QString&, const QString&, const QString& reason) {
      reasons_.append(reason);
      if (answers_.isEmpty()) return test::succeeded(std::optional<ChosenFile>());
      const auto [chosen, agreed] = answers_.takeFirst();
      return test::succeeded(std::optional<ChosenFile>(ChosenFile(fileUrlOfBytes(chosen), fileUrlOfBytes(agreed))));
    };
    viewer_->flows()->setDialogs(d);
    ViewerFlows::Services fs = ViewerFlows::Services::standard();
    // Between the question and the write.
    fs.writeFile = [this](const QString& path, const QByteArray& bytes) {
      if (beforeWrite_) beforeWrite_();
      written_ = bytes;
      return ViewerFlows::Services::standard().writeFile(path, bytes);
    };
    viewer_->flows()->setServices(fs);
    EditSessionProbe::placements(*viewer_->session()).append(checkMarkAt(0));
    emit viewer_->session()->changed();
  }

  void saveAs() {
    QFuture<void> flow = viewer_->flows()->saveAsFlow();
    ASSERT_TRUE(folvane::test::waitFor(flow, folvane::test::kEngineTimeoutMs));
    folvane::test::settle();
  }

  QTemporaryDir dir_;
  std::shared_ptr<PdfDocument> doc_;
  std::unique_ptr<ViewerState> viewer_;
  QStringList notices_;
  QList<std::pair<QByteArray, QByteArray>> answers_;  // chosen, agreed
  QStringList reasons_;
  std::function<void()> beforeWrite_;
  QByteArray written_;
};

TEST_F(SaveToAgreedFile, TheFileALinkLedToIsWrittenByTheBytesOfItsName) {
  folvane::test::RawNamedFiles files(dir_.path());
  const struct {
    const char* what;
    QByteArray agreed;  // made with "oud"
    QByteArray link;    // the link's name and where it leads
    QByteArray leadsTo;
    QByteArray chosen;  // relative to the folder
  } cases[] = {
      {"a link in UTF-8 to a name that is no UTF-8", "caf\xe9.pdf", "koppeling.pdf", "caf\xe9.pdf", "koppeling.pdf"},
      {"a link to a folder whose name is no UTF-8", "\xfdmap/doel.pdf", "map", "\xfdmap", "map/doel.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.agreed.contains('/')) ASSERT_FALSE(files.folder(c.agreed.left(c.agreed.indexOf('/'))).isEmpty());
    const QByteArray agreed = files.file(c.agreed, "oud");
    ASSERT_FALSE(agreed.isEmpty());
    ASSERT_EQ(::symlink(c.leadsTo.constData(), files.path(c.link).constData()), 0);
    files.adopt(files.path(c.link));
    answers_ = {{files.path(c.chosen), agreed}};
    reasons_.clear();
    written_.clear();
    saveAs();
    ASSERT_FALSE(notices_.isEmpty());
    EXPECT_TRUE(notices_.last().startsWith(QStringLiteral("Opgeslagen als"))) << notices_.last().toStdString();
    EXPECT_EQ(reasons_, QStringList{QString()}) << "the chooser came back";
    ASSERT_TRUE(written_.startsWith("%PDF"));
    EXPECT_EQ(bytesAt(agreed), written_) << "the agreed file is not what was saved";
    EXPECT_TRUE(isLink(files.path(c.link)));
    const QByteArray folder = agreed.left(agreed.lastIndexOf('/'));
    const QList<QByteArray> left = namesIn(folder);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const QByteArray& n) { return n.contains("folvane-tmp"); }),
              0);
    EXPECT_FALSE(left.contains(QByteArray("caf\xef\xbf\xbd.pdf"))) << "a file under the name read as text";
    EditSessionProbe::placements(*viewer_->session()).append(checkMarkAt(0));
    emit viewer_->session()->changed();
  }
}

// The name agreed to bears a link to another file by the time it is
// written: that file keeps its bytes, the link stays, and the chooser comes
// back with the reason.
TEST_F(SaveToAgreedFile, ANameSwappedForALinkAfterTheQuestionWritesNoOtherFile) {
  folvane::test::RawNamedFiles files(dir_.path());
  const QByteArray agreed = files.file("doel.pdf", "oud");
  const QByteArray other = files.file("ander.pdf", "van een ander");
  answers_ = {{agreed, agreed}};
  beforeWrite_ = [&] {
    ASSERT_EQ(::unlink(agreed.constData()), 0);
    ASSERT_EQ(::symlink("ander.pdf", agreed.constData()), 0);
  };
  saveAs();
  EXPECT_EQ(bytesAt(other), QByteArray("van een ander"));
  EXPECT_TRUE(isLink(agreed));
  ASSERT_EQ(reasons_.size(), 2) << "the chooser did not come back";
  EXPECT_EQ(reasons_[1],
            QStringLiteral("Opslaan mislukt: bestandsfout: het bestand is intussen vervangen of verplaatst; er is niets "
                           "geschreven"));
  for (const QString& notice : notices_) EXPECT_FALSE(notice.startsWith(QStringLiteral("Opgeslagen"))) << notice.toStdString();
  EXPECT_TRUE(viewer_->session()->dirty());
  EXPECT_EQ(namesIn(QFile::encodeName(dir_.path())),
            (QList<QByteArray>{"ander.pdf", "brief.pdf", "doel.pdf"}));
}

}  // namespace
}  // namespace folvane::app
