/*
 * Folder chooser dialog laid out in twips at 15 per pixel. Load picks the start folder and its
 * drive. Clicks in the tree and drive changes all go through setFolder, which keeps m_path, the
 * tree selection and the label in step. OK copies the label back into AppState.
 */
#include "shell/views/FolderPicker.h"

#include "core/Prompter.h"
#include "shell/AppState.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QTreeView>

namespace {
// Integer division truncates: 4905 twips become 327 pixels.
int px(int twips)
{
    return twips / 15;
}

// The root folder ("drive") that holds a path.
QString driveOf(const QString& path)
{
    const QStorageInfo info(path);
    // An invalid volume falls back to the file system root.
    return info.isValid() ? info.rootPath() : QDir::rootPath();
}
}  // namespace

FolderPicker::FolderPicker(AppState& state, core::Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_state(state), m_prompter(prompter), m_model(new QFileSystemModel(this)), m_label(new QLineEdit(this)),
      m_dir(new QTreeView(this)), m_drive(new QComboBox(this))
{
    setObjectName(QStringLiteral("SELPATH"));
    setWindowTitle(QStringLiteral("指定数据目录"));
    setModal(true);
    setFixedSize(px(4905), px(5775));

    m_label->setObjectName(QStringLiteral("label1"));
    m_label->setReadOnly(true);
    m_label->setGeometry(px(120), px(120), px(4575), px(315));
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path makes the model list from the top, including drives.
    m_model->setRootPath(QString());
    m_dir->setObjectName(QStringLiteral("Dir1"));
    m_dir->setModel(m_model);
    // Only the name column is kept.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_dir->hideColumn(column);
    m_dir->header()->hide();
    m_dir->setGeometry(px(120), px(480), px(4575), px(4290));
    m_drive->setObjectName(QStringLiteral("Drive1"));
    m_drive->setGeometry(px(120), px(4830), px(4605), px(300) + 4);
    QStringList drives;
    // Volumes sharing a root path are listed once, and the root is put first if no volume reported
    // it.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && !drives.contains(volume.rootPath()))
            drives << volume.rootPath();
    if (!drives.contains(QDir::rootPath()))
        drives.prepend(QDir::rootPath());
    m_drive->addItems(drives);
    const QString captions[2] = {QStringLiteral("确 认"), QStringLiteral("退 出")};
    const int lefts[2] = {1020, 2940};
    for (int i = 0; i < 2; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        m_buttons[i]->setGeometry(px(lefts[i]), px(5340), px(950), px(295) + 4);
        // Without this, Enter would press a button on its own.
        m_buttons[i]->setAutoDefault(false);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    // Load: centred, at the start folder (or the current folder), the drive of that folder.
    m_loadDone = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    }
    const QFileInfo start(state.PickedFolder);
    // PickedFolder is used only when non-empty, a folder and readable; otherwise the process's
    // current folder is used.
    setFolder(!state.PickedFolder.isEmpty() && start.isDir() && start.isReadable() ? start.absoluteFilePath()
                                                                                    : QDir::currentPath());
    m_drive->setCurrentText(driveOf(m_path));
    m_loadDone = true;

    connect(m_dir, &QTreeView::clicked, this, [this](const QModelIndex& index) { setFolder(m_model->filePath(index)); });
    connect(m_drive, &QComboBox::textActivated, this, [this](const QString& drive) { Drive1_Change(drive); });
}

void FolderPicker::setFolder(const QString& path)
{
    // cleanPath removes "." and ".." parts and trailing slashes, so tree lookup and label see one
    // form.
    m_path = QDir::cleanPath(path);
    const QModelIndex index = m_model->index(m_path);
    m_dir->setCurrentIndex(index);
    m_dir->expand(index);
    m_dir->scrollTo(index);
    m_label->setText(QDir::toNativeSeparators(m_path));
}

void FolderPicker::Drive1_Change(const QString& drive)
{
    if (!m_loadDone)
        return;
    const QFileInfo info(drive);
    // A drive that fails any check gives the message and leaves the current folder unchanged.
    if (!info.isDir() || !info.isReadable() || !QDir(drive).exists()) {
        m_prompter.message(QStringLiteral("驱动器选择错误..."), QStringLiteral("错误"), core::MsgIcon::Exclamation);
        return;
    }
    setFolder(drive);
}

void FolderPicker::Command1_Click(int index)
{
    if (index == 0) {
        // The label shows native separators, so they are converted back before storing.
        m_state.PickedFolder = QDir::fromNativeSeparators(m_label->text());
        m_state.PickerResult = 0;
        accept();
    } else {
        // Exit leaves PickedFolder and PickerResult untouched.
        reject();
    }
}
