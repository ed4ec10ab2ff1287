#pragma once

#include <functional>

#include <QObject>

namespace tessmo {

// Runs one handler to its end. Whatever leaves it is shown in the application's
// standard error box and goes no further, so no exception reaches Qt's event loop.
void Dispatch(const std::function<void()>& handler);

// Connects `signal` of `sender` to a handler of `form`, through Dispatch.
template <class Sender, class Signal, class Form>
void ConnectHandler(Sender* sender, Signal signal, Form* form, void (Form::*handler)()) {
  QObject::connect(sender, signal, form, [form, handler] { Dispatch([form, handler] { (form->*handler)(); }); });
}

}  // namespace tessmo
