#pragma once

#include <QString>

#include <functional>
#include <optional>

// Rewrites a file's content in place: the same inode carries the new content, so every hard link
// sees it, and the file's extended attributes, permissions, owner and group stay as they are. A
// failure, a full disk, a crash or a kill at any moment leaves the old content or the new, never
// a mix:
//   1. the old content is copied to a backup in the journal folder and flushed to disk;
//   2. a work copy is made there too and transformed (the caller's step), then flushed;
//   3. a journal entry naming the file (device, inode, path) and its backup is made durable;
//   4. the new content is written over the file from its start, the file cut to its length,
//      flushed;
//   5. the journal entry goes (the commit point), then the backup and the work copy.
// A failure in step 4 writes the backup back the same way before answering. A process killed in
// steps 3 to 5 leaves its journal entry behind: recover(path) puts the old content back. Whoever
// sees a rewriting process die calls it, and rewrite calls it first itself.
//
// The journal folder is "$XDG_DATA_HOME/veltrix/rewrites" (~/.local/share when unset), private to
// the user; a file whose folder is read-only can still be rewritten.
// Threads: any thread; one rewrite of a given file at a time. Failures: answered as a reason;
// nothing throws.
class InPlaceRewrite {
public:
    enum class Step {
        BackupWritten,   // 1 done
        WorkCopyWritten, // 2 done
        JournalWritten,  // 3 done
        Overwriting,     // part of the new content is in place
        Overwritten,     // 4 done
        Committed,       // the journal entry is gone
    };
    using StepObserver = std::function<void(Step)>;
    // Turns the work copy at the given path into the new content; answers empty, or why not.
    using Transform = std::function<QString(const QString& workCopy)>;

    // Empty on success, else the reason (the file then holds its old content). path must name a
    // regular file (symbolic links resolved by the caller).
    static QString rewrite(const QString& path, const Transform& transform, const StepObserver& observer = {});

    // Puts back the old content of a rewrite of path that did not finish. Answers whether there was
    // one; absent when there was one but it could not be put back (its journal entry then stays).
    static std::optional<bool> recover(const QString& path);

    static QString journalFolder();
};
