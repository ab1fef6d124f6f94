/*
 * Turns noted signals into a throw, a stop or a redraw; an end comes first and leaves the other
 * requests untaken.
 */
#include "platform/posix/outside_requests.hpp"

#include "platform/end_requested.hpp"

namespace vornel::platform::posix {

void OutsideRequests::serve() {
  Signals& signals = terminal_.signals();
  if (!signals.any_request()) return;
  if (signals.end_signal() != 0) throw EndRequested{};
  if (signals.take_stop_request()) {
    video_.present();
    terminal_.stop_process();
    video_.redraw_below();
  } else if (signals.take_continued()) {
    terminal_.take_again();
    video_.redraw_below();
  }
  // Not part of the chain above, so a resize noted during the stop is served in this same call.
  if (signals.take_resized()) video_.redraw_resized();
}

}  // namespace vornel::platform::posix
