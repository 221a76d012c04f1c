#pragma once
// A throwaway program folder for tests: a temporary directory, optionally seeded with the real
// files the build laid out (DICT, xmlmb, help).
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace testing {

class TempProgramFolder {
public:
    TempProgramFolder() = default;
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    bool isValid() const { return m_dir.isValid(); }
    // Copies a folder of the built program folder (e.g. "DICT") into this one.
    bool seed(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

}  // namespace testing
