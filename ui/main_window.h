#pragma once

#include <cstdint>

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;

namespace tessmo {
class FileDialog;
class ImageControl;
class NeedleGauge;
class SpinEdit;
}  // namespace tessmo

// The one window: the source picture, the coefficient, the execute button, the
// gauge, the three-by-three preview and the menus. Handlers live in the file of
// their command.
class TfrmT : public QMainWindow {
  Q_OBJECT

 public:
  explicit TfrmT(QWidget* parent = nullptr);
  ~TfrmT() override;

  tessmo::ImageControl* imgOrg;
  tessmo::FileDialog* OpenD;
  tessmo::FileDialog* SaveD;
  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* Open1;
  QAction* Save1;
  QAction* Exit1;
  QMenu* Action1;
  QAction* Execute1;
  tessmo::NeedleGauge* gaugeB;
  QMenu* About;
  QPushButton* btnT;
  tessmo::ImageControl* imgVIew;
  tessmo::SpinEdit* seP;
  QLabel* Label1;
  QAction* AbouotTessmo1;
  QAction* K2;
  QAction* K2561;

  void Open1Click();
  void Exit1Click();
  void btnTClick();
  void FormCreate();
  void Save1Click();
  void AbouotTessmo1Click();
  void K2Click();
  void K2561Click();

  // The client area: the parent of every control.
  QWidget* Client() const;

 private:
  void CreateControls();
  void CreateMenus();
};

// Shared by the commands; zero, false or empty at start.
extern TfrmT* frmT;
extern std::int16_t ImgW;
extern std::int16_t ImgH;
extern std::int16_t HalfW;
extern std::int16_t HalfH;
extern bool SrcReady;
extern tessmo::ImageControl* imgTile;
