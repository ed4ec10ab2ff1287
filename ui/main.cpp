#include "platform/application.h"
#include "ui/main_window.h"

int main(int argc, char** argv) {
  tessmo::Application application(argc, argv);
  TfrmT* form = application.CreateForm<TfrmT>();
  // Qt has taken its own options out of argv; without a file, start-up is unchanged.
  if (argc > 1) form->OpenAtStartUp(argv[1]);
  return application.Run();
}
