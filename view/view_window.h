#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QActionGroup>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include "formats/tile_format.h"
#include "methods/tile_method.h"
#include "tile/tile_figures.h"
#include "view/background_jobs.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;

namespace tessmo {

class ReducedLevels;
class SpinEdit;
class TiledView;
class TileMaker;

// The viewer's window: a picture repeated N x N at any zoom, the tile made
// from it in the background, and the two compared in place.
struct FileStamp {
  QDateTime modified;
  qint64 size = -1;
  bool operator==(const FileStamp&) const = default;
};

// What the status bar says of a picture: a source's figures alone, or a
// tile's against its source's.
struct PictureFigures {
  std::optional<SourceFigures> alone;
  std::optional<TileFigures> tile;

  bool Known() const { return alone || tile; }
};

// A picture the window shows, and what is worked out of it once it shows.
struct ShownPicture {
  QImage image;
  std::shared_ptr<const ReducedLevels> levels;
  PictureFigures figures;
  BackgroundJobs::Id levels_job = 0;
  BackgroundJobs::Id figures_job = 0;
};

class ViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Pictures up to this many pixels are remade as the coefficient changes.
  static constexpr long long kLiveRemakePixels = 4LL * 1024 * 1024;
  // Pictures up to this many pixels have their figures measured before they
  // show; larger ones show first.
  static constexpr long long kSeamsAtOncePixels = 1LL << 20;
  static constexpr int kRemakeDelayMs = 400;
  static constexpr int kReloadDelayMs = 250;
  static constexpr int kMaxRecentFiles = 8;
  // The thread that reads a picture is named so.
  static constexpr const char* kReadThreadName = "tessmo read";

  explicit ViewWindow(QWidget* parent = nullptr);
  ~ViewWindow() override;

  // Reads `file_name` on a thread of its own, as the Open command does after
  // its dialog; the picture shows once it is read whole (PictureShown), and
  // a failure is shown in the error box.
  void OpenFile(const QString& file_name);

  TiledView* View() const { return view_; }
  SpinEdit* Coefficient() const { return coefficient_; }
  // The method and axis the toolbar has chosen.
  MethodChoice Choice() const;
  const QImage& Source() const { return source_.image; }
  const QImage& Tile() const { return tile_.image; }
  QString FileName() const { return file_name_; }
  QString SeamText() const;
  bool Busy() const;
  bool Reading() const;

 signals:
  void PictureShown();
  void TileReady();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateToolBar();
  void CreateStatusBar();
  void RestoreSettings();
  void UpdateActions();

  void OpenClick();
  void SaveClick();
  void CopyClick();
  void MakeTileClick();
  void CancelClick();
  void HalfOffsetClick();
  void ShowTileClick();
  void RemakeTimeout();
  void ReloadTimeout();
  void MethodChosen();
  void TileSettingChanged();
  void WatchedFileChanged();

  void TileProgress(int percent);
  void TileFinished(const QImage& tile, int coefficient, qint64 source_key);
  void TileEnded();
  void TileFailed(const std::exception_ptr& error);

  struct OpenedFile;
  void Read(const QString& file_name, bool reload);
  void PictureRead(const QString& file_name, bool reload, const OpenedFile& opened);
  void ReadFailed(const QString& file_name, bool reload, const std::exception_ptr& error);
  void SetShown(ShownPicture& shown, const QImage& image);
  // How the figures of `shown` are measured, on any thread, from copies of
  // what they need: the source alone, the tile against the source's figures
  // (the source measured again where they are not known yet). The work
  // raises EAbort once `stop` is set.
  std::function<PictureFigures(const std::atomic<bool>& stop)> FiguresWork(const ShownPicture& shown) const;
  void FollowUp(ShownPicture& shown);
  void Watch(const QString& file_name);
  void RememberFile(const QString& file_name);
  void ForgetFile(const QString& file_name);
  void RebuildRecentMenu();
  void ShowCurrent();
  void ShowZoom(double zoom);
  void SetRepeat(int repeat);

  TiledView* view_ = nullptr;
  TileMaker* maker_ = nullptr;
  SpinEdit* coefficient_ = nullptr;
  QComboBox* repeat_box_ = nullptr;
  QComboBox* method_box_ = nullptr;
  QComboBox* axis_box_ = nullptr;
  QLabel* picture_label_ = nullptr;
  QLabel* seam_label_ = nullptr;
  QLabel* zoom_label_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QMenu* recent_menu_ = nullptr;

  QAction* open_ = nullptr;
  QAction* save_ = nullptr;
  QAction* copy_ = nullptr;
  QAction* quit_ = nullptr;
  QAction* zoom_in_ = nullptr;
  QAction* zoom_out_ = nullptr;
  QAction* fit_ = nullptr;
  QAction* actual_size_ = nullptr;
  QAction* half_offset_ = nullptr;
  QAction* show_tile_ = nullptr;
  QAction* make_tile_ = nullptr;
  QAction* cancel_ = nullptr;
  QActionGroup* repeat_group_ = nullptr;

  QTimer remake_timer_;
  QTimer reload_timer_;
  QFileSystemWatcher watcher_;

  QString file_name_;
  FileStamp stamp_;
  // The format Save Tile As offers first: the source's where it can be written.
  TileFormat save_format_ = TileFormat::Png;
  // The source's ICC profile: the tile's pixels are in its colours.
  std::vector<std::uint8_t> source_profile_;
  ShownPicture source_;
  ShownPicture tile_;
  // Last: ended first, so no job outlives what its outcome changes.
  BackgroundJobs jobs_;
  BackgroundJobs::Id reading_ = 0;
};

}  // namespace tessmo
