// What the page wait and the run loop share inside the display module.
#pragma once

namespace kovane {

// Tells the run observer, if any, that the page it is waiting on is up: revealed, with the
// first countdown drawn (or, for a page time below 0, the time). Called once per page.
void NotifyPageShown();
// Tells it that the wait of that page has ended. Called once per page, after NotifyPageShown.
void NotifyPageEnded();

}  // namespace kovane
