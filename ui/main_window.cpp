/*
 * Builds the main window and holds the state its command handlers share as globals. The
 * constructor makes the central widget, then the controls on it, then the menus, and runs
 * FormCreate last; handlers are connected as their buttons and actions are made. The controls
 * start without a picture, and both ways into btnTClick start closed.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "platform/file_dialog.h"
#include "platform/fonts.h"
#include "platform/handler_dispatch.h"
#include "platform/image_control.h"
#include "controls/needle_gauge.h"
#include "platform/outer_frame.h"
#include "controls/spin_edit.h"
#include "version/version.h"

using tessmo::ConnectHandler;
using tessmo::FileDialog;
using tessmo::ImageControl;

// The window in use: set by the constructor and cleared by the destructor, so null outside its
// lifetime.
TfrmT* frmT = nullptr;
// Picture size shared by the handlers. btnTClick works out HalfW and HalfH itself but uses ImgW
// and ImgH as they stand, so they must agree with imgOrg before it runs.
std::int16_t ImgW = 0;
std::int16_t ImgH = 0;
std::int16_t HalfW = 0;
std::int16_t HalfH = 0;
// While this is false, btnTClick returns without doing anything.
bool SrcReady = false;
// The current result control. btnTClick deletes and replaces it on each run, so a copy of this
// pointer must not be kept across one.
ImageControl* imgTile = nullptr;

namespace {

constexpr QRect kOuterFrame(62, 38, 599, 523);

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

TfrmT::TfrmT(QWidget* parent) : QMainWindow(parent) {
  // Set before anything else, so code reached from the rest of the constructor can already use
  // frmT.
  frmT = this;
  setWindowTitle(Text("Tessmo - ver ") + Text(tessmo::kVersionText));
  setFont(tessmo::WindowFont());
  // Has to come before CreateControls, which places its controls on Client(), and that is this
  // widget.
  setCentralWidget(new QWidget(this));
  CreateControls();
  CreateMenus();
  new tessmo::OuterFrame(this, kOuterFrame);
  tessmo::Dispatch([this] { FormCreate(); });
}

TfrmT::~TfrmT() {
  delete OpenD;
  delete SaveD;
  // The result control goes with the window that owns it.
  imgTile = nullptr;
  // Cleared only if it still names this window, so destroying an older window does not lose a
  // newer one.
  if (frmT == this) frmT = nullptr;
}

QWidget* TfrmT::Client() const { return centralWidget(); }

void TfrmT::CreateControls() {
  QWidget* client = Client();

  imgOrg = new ImageControl(this);
  imgOrg->SetParent(client);
  imgOrg->setGeometry(8, 72, 128, 128);
  imgOrg->SetAutoSize(true);
  imgOrg->SetCenter(true);

  gaugeB = new tessmo::NeedleGauge(client);
  gaugeB->setGeometry(8, 208, 73, 25);
  gaugeB->SetProgress(20);
  gaugeB->hide();

  imgVIew = new ImageControl(this);
  imgVIew->SetParent(client);
  imgVIew->setGeometry(184, 72, 384, 384);

  Label1 = new QLabel(Text("混合カーブ係数:"), client);
  Label1->setGeometry(16, 0, 98, 13);

  btnT = new QPushButton(QStringLiteral("btnT"), client);
  btnT->setGeometry(128, 0, 241, 41);
  btnT->setToolTip(Text("発音の例：ゴゴー　エ～～ンド　ゴ～～ズ　オォン"));
  // Hidden while there is no picture to work on; the Execute menu item is disabled for the same
  // state.
  btnT->hide();
  tessmo::MarkWindowed(btnT);
  ConnectHandler(btnT, &QPushButton::clicked, this, &TfrmT::btnTClick);

  seP = new tessmo::SpinEdit(client);
  seP->setGeometry(40, 16, 49, 22);
  // The range 1 to 99 and the start at 20 match the command-line tool's coefficient. btnTClick
  // passes the value straight to the sweep, so these limits are what bounds it there.
  seP->SetMinValue(1);
  seP->SetMaxValue(99);
  seP->SetIncrement(1);
  seP->SetValue(20);
  seP->setToolTip(Text("1-99(10=リニア)"));
  tessmo::MarkWindowed(seP);

  setTabOrder(btnT, seP->Editor());

  OpenD = new FileDialog(FileDialog::Mode::Open, QStringLiteral("BMP Files|*.bmp"), QStringLiteral("bmp"), this);
  SaveD = new FileDialog(FileDialog::Mode::Save, QStringLiteral("24bit BMP|*.bmp"), QString(), this);
}

void TfrmT::CreateMenus() {
  MainMenu1 = menuBar();

  File1 = MainMenu1->addMenu(QStringLiteral("&File"));
  Open1 = File1->addAction(QStringLiteral("&Open"));
  Save1 = File1->addAction(QStringLiteral("&Save"));
  Exit1 = File1->addAction(QStringLiteral("E&xit"));

  Action1 = MainMenu1->addMenu(QStringLiteral("&Execute"));
  Execute1 = Action1->addAction(QStringLiteral("&Execute"));
  Execute1->setEnabled(false);

  About = MainMenu1->addMenu(QStringLiteral("&About"));
  AbouotTessmo1 = About->addAction(QStringLiteral("&About Tessmo"));
  K2561 = About->addAction(Text("256色以下のマシンについて"));
  K2 = About->addAction(Text("サポートについて"));

  ConnectHandler(Open1, &QAction::triggered, this, &TfrmT::Open1Click);
  ConnectHandler(Save1, &QAction::triggered, this, &TfrmT::Save1Click);
  ConnectHandler(Exit1, &QAction::triggered, this, &TfrmT::Exit1Click);
  // The menu item and the button share one handler, so both obey the SrcReady check, but btnTClick
  // disables only the button while it works.
  ConnectHandler(Execute1, &QAction::triggered, this, &TfrmT::btnTClick);
  ConnectHandler(AbouotTessmo1, &QAction::triggered, this, &TfrmT::AbouotTessmo1Click);
  ConnectHandler(K2561, &QAction::triggered, this, &TfrmT::K2561Click);
  ConnectHandler(K2, &QAction::triggered, this, &TfrmT::K2Click);
}

// Gives imgTile a control before the first run. It gets no place or size here, since btnTClick
// deletes it and lays out its own.
void TfrmT::FormCreate() { imgTile = new ImageControl(this); }
