#pragma once
// The field keys of the application forms' text boxes: in a single-line box Up moves to the previous
// field and Down or Enter to the next; Esc is always swallowed, Enter also in a single-line box.
// A multi-line box keeps Up, Down and Enter for itself.
#include <QString>
#include <Qt>

namespace forms {

struct FieldKeyAction {
    int move = 0;         // -1 previous field, +1 next field, 0 none
    bool swallow = false; // the key does not reach the box
};

// `swallows` false: the keys move the focus all the same, but every key reaches the box.
FieldKeyAction fieldKeyAction(int key, bool multiLine, bool swallows = true);

// In a combo that takes no typing: true for a key that types a character (letters, digits, blanks,
// Enter, Esc, Backspace, control characters); the arrow keys, Tab and Delete keep their meaning.
bool typedCharacterDiscarded(int key, const QString& text);

}  // namespace forms
