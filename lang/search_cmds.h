#pragma once
// The editor's cursor-move entries that go through the search's jump.
namespace morva {
class Core;
namespace search_cmds {
// "CrMvJ" and "CrMvG": registered after the editor's own entry modes.
void registerEntryModes(Core& in);
} // namespace search_cmds
} // namespace morva
