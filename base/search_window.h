#pragma once
// What the search subsystem may ask of its window FSrch: only to show the
// search state (Workbench::sr) after a change. The state says everything
// the window shows: whether it is shown, its caption and mode, the combos'
// texts and lists, the check boxes, the messages, and the focus to give
// (SearchState::focus, which the window clears once given).
namespace morva {

class SearchWindow {
public:
    virtual ~SearchWindow() = default;
    virtual void stateChanged() = 0;
};

} // namespace morva
