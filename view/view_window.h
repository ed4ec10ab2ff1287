#pragma once

#include <exception>
#include <optional>

#include <QActionGroup>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include "tile/seam_measure.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;

namespace tessmo {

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

class ViewWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Pictures up to this many pixels are remade as the coefficient changes.
  static constexpr long long kLiveRemakePixels = 4LL * 1024 * 1024;
  static constexpr int kRemakeDelayMs = 400;
  static constexpr int kReloadDelayMs = 250;
  static constexpr int kMaxRecentFiles = 8;

  explicit ViewWindow(QWidget* parent = nullptr);
  ~ViewWindow() override;

  // Opens `file_name` as the Open command does after its dialog; errors raise.
  void OpenFile(const QString& file_name);

  TiledView* View() const { return view_; }
  SpinEdit* Coefficient() const { return coefficient_; }
  const QImage& Source() const { return source_; }
  const QImage& Tile() const { return tile_; }
  QString FileName() const { return file_name_; }
  QString SeamText() const;
  bool Busy() const;

 signals:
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
  void CoefficientEdited();
  void WatchedFileChanged();

  void TileProgress(int percent);
  void TileFinished(const QImage& tile, int coefficient, qint64 source_key);
  void TileEnded();
  void TileFailed(const std::exception_ptr& error);

  void LoadSource(const QString& file_name);
  void SetTile(const QImage& tile);
  void Watch(const QString& file_name);
  void RememberFile(const QString& file_name);
  void RebuildRecentMenu();
  void ShowCurrent();
  void ShowZoom(double zoom);
  void SetRepeat(int repeat);

  TiledView* view_ = nullptr;
  TileMaker* maker_ = nullptr;
  SpinEdit* coefficient_ = nullptr;
  QComboBox* repeat_box_ = nullptr;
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
  QImage source_;
  QImage tile_;
  std::optional<SeamMeasure> source_seams_;
  std::optional<SeamMeasure> tile_seams_;
};

}  // namespace tessmo
