#pragma once

namespace morva {

// The main window's tool windows, as far as the core keeps track of them.
enum class ToolWindow { None, Database, Search, Print };

} // namespace morva
