/*
 * Runs the main window of a picture viewer that shows a picture repeated, has a tile made of it,
 * and saves or copies the result. A background read comes back through PictureRead, which replaces
 * source_ and empties tile_; a run of maker_ comes back through TileFinished, which fills tile_.
 * Both go through SetShown, where the jobs measuring the old picture are cancelled, and then
 * ShowCurrent, which picks the one to display. File changes and setting changes wait on
 * single-shot timers, so a burst of them ends in one read or one run. UpdateActions derives what
 * is enabled from this state and must follow its changes.
 */
#include "view/view_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>

#include "controls/spin_edit.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/handler_dispatch.h"
#include "view/detail/image_planes.h"
#include "view/detail/picture_files.h"
#include "view/detail/reduced_levels.h"
#include "view/detail/stoppable_reads.h"
#include "view/tile_maker.h"
#include "view/tiled_view.h"

namespace tessmo {

namespace {

constexpr const char* kProgramName = "tessmo-view";
constexpr QSize kFirstSize(1024, 768);
// The repeat menu and the repeat box both hold kMinRepeat..kMaxRepeat in rising order, so a repeat
// of n sits at index n - kMinRepeat in each.
constexpr int kMinRepeat = 1;
constexpr int kMaxRepeat = 5;
constexpr int kDefaultRepeat = 3;
constexpr int kDefaultCoefficient = 20;

namespace key {
// The names under which settings are stored; changing one makes the value saved under the old name
// unreachable.
constexpr const char* kGeometry = "window/geometry";
constexpr const char* kRecent = "files/recent";
constexpr const char* kLastFolder = "files/lastFolder";
constexpr const char* kRepeat = "view/repeat";
constexpr const char* kCoefficient = "tile/coefficient";
constexpr const char* kMethod = "tile/method";
constexpr const char* kAxis = "tile/axis";
}  // namespace key

QAction* NewAction(QObject* owner, const QString& text, const QString& name, const QKeySequence& shortcut = {}) {
  auto* action = new QAction(text, owner);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  return action;
}

// What tells a changed file from one whose folder merely changed.
FileStamp StampOf(const QString& file_name) {
  // A missing file gives an invalid time and size 0 rather than an error, so callers that care
  // test for existence first.
  const QFileInfo info(file_name);
  return {info.lastModified().toUTC(), info.size()};
}

// The figures of a picture's colours, as tessmo-tile --report measures
// them: `image` alone, or as the tile of `source` (whose figures are
// measured first where they are not known). Raises EAbort once `stop` is set.
PictureFigures FiguresOf(const QImage& image, const QImage& source, const std::optional<SourceFigures>& known,
                         const std::atomic<bool>& stop) {
  // Just one half of the result is filled: the figures of a picture alone when `source` is null,
  // else those of a tile. SeamText tells the two apart by which half is set.
  const ImagePlane colours = ImagePlane::Reading(image, ImagePlane::Channel::kColors);
  if (source.isNull()) return {MeasureSource(StoppableReads(colours, stop)), {}};
  const ImagePlane source_colours = ImagePlane::Reading(source, ImagePlane::Channel::kColors);
  const SourceFigures before = known ? *known : MeasureSource(StoppableReads(source_colours, stop));
  return {{}, MeasureTile(before, StoppableReads(colours, stop))};
}

// For figures measured at once on the calling thread, where the work still wants a flag to look
// at.
const std::atomic<bool> kNeverStop{false};

// Widened before multiplying: 65536 x 65536 is 2^32, past a 32-bit int. The limit itself counts as
// small, and so does a null image with its 0 pixels.
bool Small(const QImage& image, long long pixels) {
  return static_cast<long long>(image.width()) * image.height() <= pixels;
}

QString RepeatText(int n) { return QStringLiteral("%1 x %1").arg(n); }

// The first local file among the URLs, skipping remote ones; an empty string means there is
// nothing to open, which both drag handlers test for.
QString LocalFileOf(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

// A picture read whole on the reading thread, and what was known of its file before.
struct ViewWindow::OpenedFile {
  ProfiledImage picture;
  FileStamp stamp;
  TileFormat save_format;
};

ViewWindow::ViewWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromLatin1(kProgramName));
  setAcceptDrops(true);
  // The view and the maker come before the actions and the status of the window: CreateActions
  // connects to view_, and UpdateActions asks maker_ whether it is busy.
  view_ = new TiledView(this);
  setCentralWidget(view_);
  maker_ = new TileMaker(this);

  CreateActions();
  CreateMenus();
  CreateToolBar();
  CreateStatusBar();

  // Starting a running single-shot timer again restarts its wait, which is how several changes in
  // a row become one timeout.
  remake_timer_.setSingleShot(true);
  remake_timer_.setInterval(kRemakeDelayMs);
  reload_timer_.setSingleShot(true);
  reload_timer_.setInterval(kReloadDelayMs);
  ConnectHandler(&remake_timer_, &QTimer::timeout, this, &ViewWindow::RemakeTimeout);
  ConnectHandler(&reload_timer_, &QTimer::timeout, this, &ViewWindow::ReloadTimeout);
  ConnectHandler(&watcher_, &QFileSystemWatcher::fileChanged, this, &ViewWindow::WatchedFileChanged);
  ConnectHandler(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ViewWindow::WatchedFileChanged);
  // textChanged also fires when the program sets the text, while activated on the boxes below
  // fires only when the user chooses an entry.
  ConnectHandler(coefficient_->Editor(), &QLineEdit::textChanged, this, &ViewWindow::TileSettingChanged);
  ConnectHandler(method_box_, &QComboBox::activated, this, &ViewWindow::MethodChosen);
  ConnectHandler(axis_box_, &QComboBox::activated, this, &ViewWindow::TileSettingChanged);

  connect(view_, &TiledView::ZoomChanged, this, &ViewWindow::ShowZoom);
  connect(maker_, &TileMaker::Progress, this, &ViewWindow::TileProgress);
  connect(maker_, &TileMaker::Finished, this, &ViewWindow::TileFinished);
  connect(maker_, &TileMaker::Cancelled, this, &ViewWindow::TileEnded);
  connect(maker_, &TileMaker::Failed, this, &ViewWindow::TileFailed);

  // Comes after the connections, so restoring the coefficient can reach TileSettingChanged; that
  // returns at once, since no picture is open yet.
  RestoreSettings();
  UpdateActions();
  // The view, not the coefficient's editor, takes the keys at first.
  view_->setFocus();
  ShowZoom(view_->Zoom());
}

ViewWindow::~ViewWindow() = default;

void ViewWindow::CreateActions() {
  open_ = NewAction(this, tr("&Open..."), QStringLiteral("open"), QKeySequence::Open);
  save_ = NewAction(this, tr("&Save Tile As..."), QStringLiteral("save"), QKeySequence(Qt::CTRL | Qt::Key_S));
  copy_ = NewAction(this, tr("&Copy"), QStringLiteral("copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
  quit_ = NewAction(this, tr("&Quit"), QStringLiteral("quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));
  zoom_in_ = NewAction(this, tr("Zoom &In"), QStringLiteral("zoomIn"), QKeySequence(Qt::Key_Plus));
  // setShortcuts replaces the whole list, so Plus has to be named again beside Equal, the same key
  // without Shift on many keyboards.
  zoom_in_->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)});
  zoom_out_ = NewAction(this, tr("Zoom &Out"), QStringLiteral("zoomOut"), QKeySequence(Qt::Key_Minus));
  fit_ = NewAction(this, tr("&Fit to Window"), QStringLiteral("fit"), QKeySequence(Qt::Key_0));
  actual_size_ = NewAction(this, tr("&Actual Size"), QStringLiteral("actualSize"), QKeySequence(Qt::Key_1));
  half_offset_ = NewAction(this, tr("&Half Offset"), QStringLiteral("halfOffset"), QKeySequence(Qt::Key_H));
  half_offset_->setCheckable(true);
  show_tile_ = NewAction(this, tr("Show &Tile"), QStringLiteral("showTile"), QKeySequence(Qt::Key_T));
  show_tile_->setCheckable(true);
  make_tile_ = NewAction(this, tr("&Make Tile"), QStringLiteral("makeTile"), QKeySequence(Qt::CTRL | Qt::Key_Return));
  // Return is the main key and Enter the one on the keypad; Qt tells them apart.
  make_tile_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
  cancel_ = NewAction(this, tr("&Cancel"), QStringLiteral("cancel"), QKeySequence(Qt::Key_Escape));

  // An action group is exclusive by default, so checking one repeat unchecks the others.
  repeat_group_ = new QActionGroup(this);
  for (int n = kMinRepeat; n <= kMaxRepeat; ++n) {
    // An action created with the group as its parent joins the group by itself, in the order of
    // creation. SetRepeat relies on that order to find the action by index.
    QAction* action = NewAction(repeat_group_, RepeatText(n), QStringLiteral("repeat%1").arg(n));
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, n] { Dispatch([this, n] { SetRepeat(n); }); });
  }

  ConnectHandler(open_, &QAction::triggered, this, &ViewWindow::OpenClick);
  ConnectHandler(save_, &QAction::triggered, this, &ViewWindow::SaveClick);
  ConnectHandler(copy_, &QAction::triggered, this, &ViewWindow::CopyClick);
  connect(quit_, &QAction::triggered, this, &QWidget::close);
  connect(zoom_in_, &QAction::triggered, view_, &TiledView::ZoomIn);
  connect(zoom_out_, &QAction::triggered, view_, &TiledView::ZoomOut);
  connect(fit_, &QAction::triggered, view_, &TiledView::Fit);
  connect(actual_size_, &QAction::triggered, view_, &TiledView::ActualSize);
  ConnectHandler(half_offset_, &QAction::triggered, this, &ViewWindow::HalfOffsetClick);
  ConnectHandler(show_tile_, &QAction::triggered, this, &ViewWindow::ShowTileClick);
  ConnectHandler(make_tile_, &QAction::triggered, this, &ViewWindow::MakeTileClick);
  ConnectHandler(cancel_, &QAction::triggered, this, &ViewWindow::CancelClick);
}

void ViewWindow::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // The menus and the tool bar share the same action objects, so enabling or checking one shows in
  // both places.
  file->addAction(open_);
  recent_menu_ = file->addMenu(tr("Open &Recent"));
  recent_menu_->setObjectName(QStringLiteral("recentMenu"));
  file->addAction(save_);
  file->addSeparator();
  file->addAction(quit_);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  edit->addAction(copy_);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(zoom_in_);
  view->addAction(zoom_out_);
  view->addAction(fit_);
  view->addAction(actual_size_);
  view->addSeparator();
  QMenu* repeat = view->addMenu(tr("&Repeat"));
  repeat->addActions(repeat_group_->actions());
  view->addAction(half_offset_);
  view->addAction(show_tile_);

  QMenu* tile = menuBar()->addMenu(tr("&Tile"));
  tile->addAction(make_tile_);
  tile->addAction(cancel_);
}

void ViewWindow::CreateToolBar() {
  QToolBar* bar = addToolBar(tr("Main"));
  bar->setObjectName(QStringLiteral("mainToolBar"));
  bar->setMovable(false);
  bar->addAction(open_);
  bar->addAction(save_);
  bar->addAction(copy_);
  bar->addSeparator();
  repeat_box_ = new QComboBox(bar);
  repeat_box_->setObjectName(QStringLiteral("repeatBox"));
  // The repeat travels as the item's data, so the handler does not depend on the text shown.
  for (int n = kMinRepeat; n <= kMaxRepeat; ++n) repeat_box_->addItem(RepeatText(n), n);
  // Without focus the box cannot swallow single-key shortcuts such as H, T or 0 after it has been
  // used.
  repeat_box_->setFocusPolicy(Qt::NoFocus);
  bar->addWidget(repeat_box_);
  connect(repeat_box_, &QComboBox::activated, this,
          [this](int index) { Dispatch([this, index] { SetRepeat(repeat_box_->itemData(index).toInt()); }); });
  bar->addAction(half_offset_);
  bar->addAction(show_tile_);
  bar->addSeparator();
  bar->addWidget(new QLabel(tr("Method "), bar));
  method_box_ = new QComboBox(bar);
  method_box_->setObjectName(QStringLiteral("methodBox"));
  // Filled in the order of kTileMethods, because Choice() takes the current index as an index into
  // that array; the axis box follows kTileAxes in the same way.
  for (const TileMethod method : kTileMethods) method_box_->addItem(QString::fromLatin1(MethodWord(method)));
  method_box_->setFocusPolicy(Qt::NoFocus);
  method_box_->setToolTip(tr("blend: the tile as tessmo makes it; blend-wrap: the same without its bright centre "
                             "lines; periodic: every detail kept, the large-scale ramp of light taken out"));
  bar->addWidget(method_box_);
  bar->addWidget(new QLabel(tr(" Axis "), bar));
  axis_box_ = new QComboBox(bar);
  axis_box_->setObjectName(QStringLiteral("axisBox"));
  for (const TileAxis axis : kTileAxes) axis_box_->addItem(QString::fromLatin1(AxisWord(axis)));
  axis_box_->setFocusPolicy(Qt::NoFocus);
  axis_box_->setToolTip(tr("The wraps made to meet: both, x (left against right) or y (top against bottom)"));
  bar->addWidget(axis_box_);
  bar->addWidget(new QLabel(tr(" Coefficient "), bar));
  coefficient_ = new SpinEdit(bar);
  coefficient_->setObjectName(QStringLiteral("coefficient"));
  coefficient_->SetMinValue(1);
  coefficient_->SetMaxValue(99);
  coefficient_->SetValue(kDefaultCoefficient);
  coefficient_->setToolTip(QString::fromUtf8("1-99(10=リニア)"));
  bar->addWidget(coefficient_);
  bar->addAction(make_tile_);
  bar->addAction(cancel_);
}

void ViewWindow::CreateStatusBar() {
  picture_label_ = new QLabel(this);
  seam_label_ = new QLabel(this);
  seam_label_->setObjectName(QStringLiteral("seamLabel"));
  zoom_label_ = new QLabel(this);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setMaximumWidth(200);
  progress_->hide();
  // Widgets added this way are hidden while a temporary message such as "Reading..." is up; the
  // permanent ones, progress and zoom, stay visible.
  statusBar()->addWidget(picture_label_);
  statusBar()->addWidget(seam_label_, 1);
  statusBar()->addPermanentWidget(progress_);
  statusBar()->addPermanentWidget(zoom_label_);
}

void ViewWindow::RestoreSettings() {
  QSettings settings;
  // With nothing stored the byte array is empty and restoreGeometry returns false, which is how a
  // first start gets kFirstSize.
  if (!restoreGeometry(settings.value(QLatin1String(key::kGeometry)).toByteArray())) resize(kFirstSize);
  const int repeat = settings.value(QLatin1String(key::kRepeat), kDefaultRepeat).toInt();
  // SetRepeat indexes lists without a check of its own, so a stored value has to be brought into
  // range here: 9 becomes 5, and text that is no number reads as 0 and becomes 1.
  SetRepeat(std::clamp(repeat, kMinRepeat, kMaxRepeat));
  const int coefficient = settings.value(QLatin1String(key::kCoefficient), kDefaultCoefficient).toInt();
  coefficient_->SetValue(coefficient);
  // A word no method or axis has leaves the default.
  const std::string method = settings.value(QLatin1String(key::kMethod)).toString().toStdString();
  method_box_->setCurrentText(QString::fromLatin1(MethodWord(MethodNamed(method).value_or(TileMethod::kBlend))));
  const std::string axis = settings.value(QLatin1String(key::kAxis)).toString().toStdString();
  axis_box_->setCurrentText(QString::fromLatin1(AxisWord(AxisNamed(axis).value_or(TileAxis::kBoth))));
  // Setting the current text of a box does not emit activated, so MethodChosen has not run and the
  // editor's state must be set here.
  coefficient_->setEnabled(TakesCoefficient(Choice().method));
  RebuildRecentMenu();
}

void ViewWindow::closeEvent(QCloseEvent* event) {
  QSettings settings;
  settings.setValue(QLatin1String(key::kGeometry), saveGeometry());
  settings.setValue(QLatin1String(key::kRepeat), view_->Repeat());
  settings.setValue(QLatin1String(key::kCoefficient), coefficient_->Value());
  // Stored as words rather than indexes, so a change in the order of the methods or axes does not
  // alter what is restored.
  settings.setValue(QLatin1String(key::kMethod), QString::fromLatin1(MethodWord(Choice().method)));
  settings.setValue(QLatin1String(key::kAxis), QString::fromLatin1(AxisWord(Choice().axis)));
  // The window closes once every thread of its has ended: a sweep stops at
  // its next column, a read that cannot be stopped is waited for.
  maker_->Stop();
  jobs_.StopAll();
  event->accept();
}

// Works out every state afresh from the pictures, the maker and the read, so it can be called at
// any time and more than once.
void ViewWindow::UpdateActions() {
  const bool have_source = !source_.image.isNull();
  const bool have_tile = !tile_.image.isNull();
  save_->setEnabled(have_tile);
  copy_->setEnabled(have_source);
  make_tile_->setEnabled(have_source);
  cancel_->setEnabled(maker_->Busy() || Reading());
  show_tile_->setEnabled(have_tile);
  // A read says nothing of how far it is; a tile does.
  if (maker_->Busy()) {
    // The range has to be put back, since an earlier read may have left it at 0..0.
    progress_->setRange(0, 100);
  } else if (Reading()) {
    // A range of 0..0 makes the bar show activity without a percentage.
    progress_->setRange(0, 0);
  }
  progress_->setVisible(maker_->Busy() || Reading());
  // Ends the "Reading..." message, which brings the picture and seam labels back.
  if (!Reading()) statusBar()->clearMessage();
}

bool ViewWindow::Busy() const { return maker_->Busy(); }

bool ViewWindow::Reading() const { return jobs_.Running(reading_); }

// ---------------------------------------------------------------- files

void ViewWindow::OpenClick() {
  QSettings settings;
  QFileDialog dialog(this, tr("Open Picture"), settings.value(QLatin1String(key::kLastFolder)).toString());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(OpenFilters());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  OpenFile(dialog.selectedFiles().first());
}

// `false` marks a picture newly chosen: PictureRead then also takes over its name, watches it and
// puts it in the recent list.
void ViewWindow::OpenFile(const QString& file_name) { Read(file_name, false); }

// Off the interface thread, so the window keeps painting and taking keys;
// the picture and tile shown stay until the new picture is read whole.
void ViewWindow::Read(const QString& file_name, bool reload) {
  // A newer request replaces the read still going on, so opening two files quickly does not leave
  // two reads competing.
  jobs_.Cancel(reading_);
  reading_ = jobs_.Start(kReadThreadName, [this, file_name, reload](const BackgroundJobs::Job&) -> BackgroundJobs::Outcome {
    try {
      // Taken before the file is loaded. If a writer changes it during the load, the stamp kept is
      // the older one and ReloadTimeout sees a difference; a stamp taken afterwards would hide
      // that change.
      const FileStamp stamp = StampOf(file_name);
      OpenedFile opened{LoadPictureFile(file_name), stamp, SaveFormatOf(file_name)};
      // The body above works on its own copies and leaves the window's members alone; only the
      // returned function touches them.
      return [this, file_name, reload, opened] { PictureRead(file_name, reload, opened); };
    } catch (...) {
      // Carries the exception out of the job, so that ReadFailed can raise it again where it can
      // be reported.
      return [this, file_name, reload, error = std::current_exception()] { ReadFailed(file_name, reload, error); };
    }
  });
  statusBar()->showMessage(tr("Reading %1...").arg(QFileInfo(file_name).fileName()));
  UpdateActions();
}

void ViewWindow::PictureRead(const QString& file_name, bool reload, const OpenedFile& opened) {
  // Asked first, because the lines below end the run and empty tile_, after which a remake could
  // no longer be decided.
  const bool had_tile = !tile_.image.isNull() || maker_->Busy();
  maker_->Cancel();
  remake_timer_.stop();
  stamp_ = opened.stamp;
  save_format_ = opened.save_format;
  maker_->LetGoAhead();
  SetShown(source_, opened.picture.image);
  source_profile_ = opened.picture.icc_profile;
  // The old tile belongs to the old picture. Setting a null image also cancels the jobs still
  // measuring that tile.
  SetShown(tile_, QImage());
  picture_label_->setText(QStringLiteral("%1 x %2").arg(source_.image.width()).arg(source_.image.height()));
  // A changed file of a picture small enough is tiled again at once.
  const bool remake = reload && had_tile && Small(source_.image, kLiveRemakePixels);
  // When a tile is to be remade the tick stays, but tile_ is null by now, so ShowCurrent shows the
  // source until the new tile is ready.
  if (!remake) show_tile_->setChecked(false);
  if (!reload) {
    // Made absolute so that the watcher's list and the recent list, both compared as plain
    // strings, hold one spelling of it.
    file_name_ = QFileInfo(file_name).absoluteFilePath();
    Watch(file_name_);
    RememberFile(file_name_);
    setWindowTitle(QStringLiteral("%1 - %2").arg(QFileInfo(file_name_).fileName(), QString::fromLatin1(kProgramName)));
  }
  ShowCurrent();
  emit PictureShown();
  // Started before the timer set by SetShown can fire, so FollowUp finds the maker busy and does
  // not also announce the picture to it.
  if (remake) MakeTileClick();
}

void ViewWindow::ReadFailed(const QString& file_name, bool reload, const std::exception_ptr& error) {
  // Done before the exception leaves this method. The picture and tile shown are not touched by a
  // failed read.
  UpdateActions();
  // A failed reload keeps the recent entry; only a file that could not be opened when chosen loses
  // it.
  if (!reload) ForgetFile(QFileInfo(file_name).absoluteFilePath());
  std::rethrow_exception(error);
}

// The figures and the levels of a large picture, and its tile's memory,
// follow it: they start once it has been painted, so the first paint has the
// cores to itself.
void ViewWindow::SetShown(ShownPicture& shown, const QImage& image) {
  // Both jobs must be cancelled before `shown` is reset, because the reset wipes their ids. Their
  // outcomes write into `shown`, so one left running would put an old picture's figures or levels
  // beside the new image.
  jobs_.Cancel(shown.levels_job);
  jobs_.Cancel(shown.figures_job);
  shown = ShownPicture();
  shown.image = image;
  if (image.isNull()) return;
  if (Small(image, kSeamsAtOncePixels)) {
    // Small pictures are measured right here, so the ShowCurrent that follows already has their
    // figures to display.
    shown.figures = FiguresWork(shown)(kNeverStop);
  }
  // `shown` is captured by reference, which holds because it is source_ or tile_, members of this
  // window, and the timer is dropped with `this`. The key is compared on firing: if another image
  // was set meanwhile, this call does nothing and the later one has its own timer.
  QTimer::singleShot(0, this, [this, &shown, key = image.cacheKey()] {
    if (shown.image.cacheKey() == key) Dispatch([this, &shown] { FollowUp(shown); });
  });
}

void ViewWindow::FollowUp(ShownPicture& shown) {
  const QImage image = shown.image;
  // Not beside a tile already being made (a changed file remade at once).
  if (&shown == &source_ && !maker_->Busy()) maker_->PictureShown(image);
  if (!shown.figures.Known() && shown.figures_job == 0) {
    // FiguresWork is called here, not inside the job, so that it copies the images and figures
    // before the job begins.
    shown.figures_job = jobs_.Start("tessmo figures", [this, &shown, work = FiguresWork(shown)](const BackgroundJobs::Job& job) {
      const PictureFigures figures = work(job.Stop());
      return [this, &shown, figures] {
        shown.figures = figures;
        seam_label_->setText(SeamText());
      };
    });
  }
  // The view makes the levels of a small picture itself, as it shows it.
  if (!Small(image, TiledView::kLevelsAtOncePixels) && shown.levels_job == 0) {
    // Reached above 1 << 20 pixels: a 1024 x 1024 picture is left to the view, a 1024 x 1025 one
    // gets this job.
    shown.levels_job = jobs_.Start("tessmo levels", [this, &shown, image](const BackgroundJobs::Job& job) {
      std::shared_ptr<const ReducedLevels> levels = ReducedLevels::Make(image, &job.Stop());
      return [this, &shown, levels] {
        // Kept with the picture as well as given to the view, so ShowCurrent can hand them over
        // again when the user switches between picture and tile. The view ignores levels of a
        // picture it is not showing, so it does not matter which is on screen.
        shown.levels = levels;
        view_->SetLevels(levels);
      };
    });
  }
}

std::function<PictureFigures(const std::atomic<bool>&)> ViewWindow::FiguresWork(const ShownPicture& shown) const {
  // Told apart by address: for tile_ the source goes along for comparison, while for source_ a
  // null image asks for the figures of the picture alone.
  const QImage source = &shown == &tile_ ? source_.image : QImage();
  // Everything is captured by value, so the function stays valid on another thread after source_
  // or tile_ has changed. `known` may be empty, in which case FiguresOf measures the source first.
  return [image = shown.image, source, known = source_.figures.alone](const std::atomic<bool>& stop) {
    return FiguresOf(image, source, known, stop);
  };
}

void ViewWindow::Watch(const QString& file_name) {
  // Only one picture is watched at a time, so the old paths go first. The test avoids the warning
  // Qt prints for an empty list.
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  // The folder too: a program that saves by renaming a new file over the old
  // one ends the watch on the file itself.
  watcher_.addPath(file_name);
  watcher_.addPath(QFileInfo(file_name).absolutePath());
}

void ViewWindow::WatchedFileChanged() {
  if (file_name_.isEmpty()) return;
  // While a file is being replaced it can be missing for a moment; its return changes the folder
  // and leads here again.
  if (!QFileInfo::exists(file_name_)) return;
  // Watches the file again where a rename or removal ended the watch on it.
  if (!watcher_.files().contains(file_name_)) watcher_.addPath(file_name_);
  // Waits for a writer that takes several steps to finish.
  reload_timer_.start();
}

void ViewWindow::ReloadTimeout() {
  // The folder watch also reports changes to other files; an equal stamp weeds those out. stamp_
  // changes only in PictureRead, so after a failed reload the next signal tries again.
  if (file_name_.isEmpty() || !QFileInfo::exists(file_name_) || StampOf(file_name_) == stamp_) return;
  Read(file_name_, true);
}

void ViewWindow::RememberFile(const QString& file_name) {
  QSettings settings;
  QStringList recent = settings.value(QLatin1String(key::kRecent)).toStringList();
  // Removing before prepending moves a known file to the front without a duplicate: opening c with
  // a, b, c stored gives c, a, b.
  recent.removeAll(file_name);
  recent.prepend(file_name);
  while (recent.size() > kMaxRecentFiles) recent.removeLast();
  settings.setValue(QLatin1String(key::kRecent), recent);
  settings.setValue(QLatin1String(key::kLastFolder), QFileInfo(file_name).absolutePath());
  // The rebuild reads through a QSettings object of its own, which sees the values just set, as
  // objects for the same settings share them within a process.
  RebuildRecentMenu();
}

void ViewWindow::ForgetFile(const QString& file_name) {
  QSettings settings;
  QStringList recent = settings.value(QLatin1String(key::kRecent)).toStringList();
  // A file that was not listed leaves the settings and the menu as they are.
  if (recent.removeAll(file_name) == 0) return;
  settings.setValue(QLatin1String(key::kRecent), recent);
  RebuildRecentMenu();
}

void ViewWindow::RebuildRecentMenu() {
  // Also deletes the old actions, which the menu owns, and their connections with them.
  recent_menu_->clear();
  const QStringList recent = QSettings().value(QLatin1String(key::kRecent)).toStringList();
  for (const QString& file_name : recent) {
    QAction* action = recent_menu_->addAction(file_name);
    // The name is captured by value, since the list it comes from is gone once this method
    // returns.
    connect(action, &QAction::triggered, this, [this, file_name] { Dispatch([this, file_name] { OpenFile(file_name); }); });
  }
  recent_menu_->setEnabled(!recent.isEmpty());
}

void ViewWindow::SaveClick() {
  if (tile_.image.isNull()) return;
  QSettings settings;
  QFileDialog dialog(this, tr("Save Tile As"), settings.value(QLatin1String(key::kLastFolder)).toString());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(SaveFilters());
  dialog.selectNameFilter(SaveFilterOf(save_format_));
  // completeBaseName drops only the last suffix, so wall.v2.png suggests wall.v2-tile. The
  // extension is left to WithFilterExtension, which goes by the filter finally chosen.
  if (!file_name_.isEmpty()) dialog.selectFile(QFileInfo(file_name_).completeBaseName() + QStringLiteral("-tile"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = WithFilterExtension(dialog.selectedFiles().first(), dialog.selectedNameFilter());
  // The tile is made from the source's pixels, so it is written with the source's colour profile.
  SaveTileFile(tile_.image, source_profile_, chosen);
  settings.setValue(QLatin1String(key::kLastFolder), QFileInfo(chosen).absolutePath());
}

void ViewWindow::CopyClick() {
  // A tile is preferred whenever there is one, whether or not it is the picture on display.
  const QImage& shown = tile_.image.isNull() ? source_.image : tile_.image;
  if (!shown.isNull()) AssignToClipboard(shown);
}

void ViewWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers no drop for a drag that was not accepted on entering, so this decides what
  // dropEvent gets to see.
  if (!LocalFileOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ViewWindow::dropEvent(QDropEvent* event) {
  const QString file_name = LocalFileOf(event->mimeData());
  if (file_name.isEmpty()) return;
  event->acceptProposedAction();
  Dispatch([this, file_name] { OpenFile(file_name); });
}

// ---------------------------------------------------------------- the tile

void ViewWindow::MakeTileClick() {
  if (source_.image.isNull()) return;
  // A remake still waiting would only repeat the run started here, as this reads the current
  // settings itself.
  remake_timer_.stop();
  maker_->Start(source_.image, Choice(), coefficient_->Value());
  progress_->setValue(0);
  UpdateActions();
}

void ViewWindow::CancelClick() {
  // Cancelling covers a remake that is waiting, a read and a run alike; a tile already finished
  // stays.
  remake_timer_.stop();
  jobs_.Cancel(reading_);
  maker_->Cancel();
  UpdateActions();
}

MethodChoice ViewWindow::Choice() const {
  // A box without a selection has index -1, which is taken as the first entry.
  return {kTileMethods.at(static_cast<std::size_t>(std::max(method_box_->currentIndex(), 0))),
          kTileAxes.at(static_cast<std::size_t>(std::max(axis_box_->currentIndex(), 0)))};
}

// The coefficient shapes the blends alone.
void ViewWindow::MethodChosen() {
  coefficient_->setEnabled(TakesCoefficient(Choice().method));
  TileSettingChanged();
}

void ViewWindow::TileSettingChanged() {
  // Live remaking needs a picture small enough and a tile that exists or is being made: changing a
  // setting never makes the first tile unasked.
  if (source_.image.isNull() || !Small(source_.image, kLiveRemakePixels) || (tile_.image.isNull() && !maker_->Busy())) {
    return;
  }
  // Each change restarts the wait, and the run going on stops at once.
  maker_->Cancel();
  // The settings are read when the timer fires, not here, so the run uses the values as they stand
  // then.
  remake_timer_.start();
}

void ViewWindow::RemakeTimeout() { MakeTileClick(); }

void ViewWindow::TileProgress(int percent) {
  progress_->setValue(percent);
}

void ViewWindow::TileFinished(const QImage& tile, int, qint64 source_key) {
  // A run that ended as another picture was opened made the tile of the old one.
  if (source_key != source_.image.cacheKey()) return TileEnded();
  // Must come before ShowCurrent, which chooses the tile only when tile_ holds an image.
  SetShown(tile_, tile);
  // setChecked does not emit triggered, so ShowTileClick does not run and ShowCurrent is called by
  // hand.
  show_tile_->setChecked(true);
  ShowCurrent();
  TileEnded();
  emit TileReady();
}

void ViewWindow::TileEnded() { UpdateActions(); }

void ViewWindow::TileFailed(const std::exception_ptr& error) {
  TileEnded();
  Application::ShowError(error);
}

// ---------------------------------------------------------------- the view

void ViewWindow::HalfOffsetClick() { view_->SetHalfOffset(half_offset_->isChecked()); }

void ViewWindow::ShowTileClick() { ShowCurrent(); }

// Brings the view, the box and the menu into step, whichever was used. Neither setCurrentIndex nor
// setChecked emits the signals connected to this method, so it does not call itself. `repeat` must
// lie in kMinRepeat..kMaxRepeat; 3 selects index 2 in both lists.
void ViewWindow::SetRepeat(int repeat) {
  view_->SetRepeat(repeat);
  repeat_box_->setCurrentIndex(repeat - kMinRepeat);
  repeat_group_->actions().at(repeat - kMinRepeat)->setChecked(true);
}

void ViewWindow::ShowCurrent() {
  // The tick alone is not enough: it can be set while tile_ is empty, as during a remake.
  const ShownPicture& shown = show_tile_->isChecked() && !tile_.image.isNull() ? tile_ : source_;
  // The levels may still be null here; the job in FollowUp passes them to the view once they are
  // made.
  view_->SetImage(shown.image, shown.levels);
  seam_label_->setText(SeamText());
  UpdateActions();
}

QString ViewWindow::SeamText() const {
  // The tile's figures come first. While a large tile is still being measured, the source's
  // figures stand in.
  if (tile_.figures.tile) return QString::fromStdString(FiguresText(*tile_.figures.tile));
  if (source_.figures.alone) return QString::fromStdString(FiguresText(*source_.figures.alone));
  return {};
}

// An empty window has no zoom to tell.
void ViewWindow::ShowZoom(double zoom) {
  // A zoom of 0.5 reads "50.0%".
  zoom_label_->setText(source_.image.isNull() ? QString() : QStringLiteral("%1%").arg(zoom * 100, 0, 'f', 1));
}

}  // namespace tessmo
