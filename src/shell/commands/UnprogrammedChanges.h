// The question before unprogrammed changes are lost: when the window closes, or the port goes
// offline or is switched, while the program's settings differ from the unit's and were edited
// since the last read or program. "Program now" programs first and then does what was asked.
#pragma once

#include <functional>

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

enum class Leaving { Close, Offline, SwitchPort };

// The program's settings differ from the unit's and were edited since the last read or program.
bool HasUnprogrammedChanges(TMainForm& w);

// True when the caller may go on now. False when the user cancelled, or chose "Program now":
// the program then runs and `again` is called once "Program device: OK" has been shown.
bool MayLeave(TMainForm& w, Leaving why, std::function<void()> again);

}  // namespace ravset::shell::commands
