#pragma once

// A scratch folder for files whose names are not UTF-8: QTemporaryDir removes by Qt's encoding
// of the names, which misses them, so this removes by the bytes.

#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

class ScratchFolder {
public:
    ScratchFolder() = default;
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (m_dir.isValid())
            std::filesystem::remove_all(std::filesystem::path(m_dir.path().toStdString()), ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
