// When a status counts as changed for the broker.
#pragma once
#include "remote/board_status.h"

namespace remote::fleet {

// The status with its ticking field taken out (the countdown moves every tenth of a second; the
// fleet hears of a page, programme or mode change, not of every tick). Two statuses with the
// same key need no new publication.
remote::BoardStatus StatusChangeKey(const remote::BoardStatus& status);

}  // namespace remote::fleet
