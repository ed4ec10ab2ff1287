#pragma once

namespace tessmo {

// Whether a repaint may have been left as a posted "update later" event since
// the last call. Qt posts one when a widget is shown and when a widget asks
// for a repaint while it paints, so a show or a paint since the last call
// says yes; before the first call, yes too. The search of the queue for such
// events costs more than anything else a column's repaint does where the
// column lies outside the window.
bool LateRepaintMayWait();

}  // namespace tessmo
