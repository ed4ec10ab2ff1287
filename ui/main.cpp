/*
 * Creates the main window and runs the event loop, whose result becomes the exit status.
 */
#include "platform/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  tessmo::Application::SendRepaintsOverTheConnection();
  tessmo::Application application(argc, argv);
  application.CreateForm<TfrmT>();
  return application.Run();
}
