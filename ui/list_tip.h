// The one tip of the service list and the bouquet items: both lists share
// it and the row it was last built for, so a row number reached on one list
// counts as reached on the other.
#pragma once

namespace kestrovan {

class BalloonTip;

struct ListTip {
    BalloonTip *tip = nullptr;
    int row = 0; // the 1-based row the tip was last built for; 0: none
};

} // namespace kestrovan
