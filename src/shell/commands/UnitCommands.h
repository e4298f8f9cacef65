// The unit commands of the Device menu and the tool bar: Read, Verify, Program, Reset.
#pragma once

namespace ravset::shell {
class TMainForm;
}

namespace ravset::shell::commands {

void Read(TMainForm& w);
void Verify(TMainForm& w);
// Refused on a new installation until a first read; asks before writing another model.
void Program(TMainForm& w);
// Asked for whether or not a unit is connected; the sequencer takes it when one is.
void Reset(TMainForm& w);

}  // namespace ravset::shell::commands
