#pragma once

// How serious a message of the data work is; the windows choose the icon from it.
enum class MessageKind { None, Information, Warning, Critical };
