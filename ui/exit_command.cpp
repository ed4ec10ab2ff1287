/*
 * Closes the main window through the global frmT, which the window's constructor sets.
 */
#include "ui/main_window.h"

void TfrmT::Exit1Click() { frmT->close(); }
