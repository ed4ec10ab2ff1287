/*
 * Answers the three About menu items with a message box each, converting the UTF-8 text and title
 * to QString in one place.
 */
#include <string>

#include "platform/application.h"
#include "ui/main_window.h"
#include "version/version.h"

namespace {

void ShowInformation(const char* text, const char* title) {
  tessmo::Application::MessageBox(QString::fromUtf8(text), QString::fromUtf8(title), QMessageBox::Information);
}

}  // namespace

void TfrmT::AbouotTessmo1Click() {
  // The joined string is a temporary that lives until ShowInformation returns, so its c_str()
  // stays valid.
  ShowInformation((std::string("Tessmo ver ") + tessmo::kVersionText).c_str(), "やっほ～");
}

void TfrmT::K2561Click() { ShowInformation("や～い", "あ、ひで～"); }

void TfrmT::K2Click() { ShowInformation("北海道にあるのはサッポロ", "全然違うやんけ。"); }
