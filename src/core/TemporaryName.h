#pragma once
// The names of the temporary files the program makes beside a target before renaming them over it.
// One pattern for all of them, so that a folder's clean-up can tell them from the user's files and
// know which file each one was meant to become.
#include <QString>

namespace core {
// What a temporary file beside a target is for: a write that replaces the target (Write), or a file
// staged to become the target at a later step (Staged).
enum class TemporaryPurpose { Write, Staged };

// A fresh, unused path in the folder of `target` for a temporary file:
// ".velmora-" + "w" (Write) or "s" (Staged) + 8 random base-36 characters + "-" + the target's file
// name + ".tmp"; when that would pass 255 bytes (UTF-8), the target's name is left out:
// ".velmora-" + w|s + the random characters + ".tmp".
QString temporaryPathFor(const QString& target, TemporaryPurpose purpose = TemporaryPurpose::Write);

struct TemporaryName {
    bool temporary = false;  // the name is one temporaryPathFor makes
    TemporaryPurpose purpose = TemporaryPurpose::Write;
    QString targetName;  // the target's file name it carries; "" when left out
};
// Reads a file name (not a path) as temporaryPathFor makes them.
TemporaryName parseTemporaryName(const QString& fileName);
}
