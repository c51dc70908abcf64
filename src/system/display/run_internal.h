// What the page wait, the shows and the run loop share inside the display module: the run
// observer's part.
#pragma once

namespace sys {

// Tells the run observer, if any, that the page it is waiting on is up: revealed, with the
// first countdown drawn (or, for a page time below 0, the time). Called once per page.
void NotifyPageShown();
// Tells it that the wait of that page has ended. Called once per page, after NotifyPageShown.
void NotifyPageEnded();
// Tells it that the schedule put another show on the screen.
void NotifyShowChanged();
// The observer's time to end the run has come.
bool TimeIsUp();

}  // namespace sys
