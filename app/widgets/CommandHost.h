#pragma once

class QWidget;
namespace ui { class StatusPanels; }

// What a main-window command needs of the window that runs it: a parent for the windows it
// opens, the status bar, and the commands of the set's kinds shown anew after a change of the
// set's parameters.
class CommandHost {
public:
    virtual QWidget* commandParent() = 0;
    virtual ui::StatusPanels* stb1() const = 0;
    virtual void showKindsOfSession() = 0;

protected:
    ~CommandHost() = default;
};
