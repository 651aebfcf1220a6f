#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>

namespace velmora {

// Opens `path` for reading only when it is a regular file of at most `maxBytes` bytes (no limit
// when `maxBytes` is negative). A named pipe, a device or a folder is refused without waiting
// for a writer, and a file too large for its reader is refused with the limit in the message.
// The check and the reading concern the same open file, so nothing can be swapped in between.
bool openRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error = nullptr);
// Why a file that is no regular one (a named pipe, a device, a folder) is not read, naming it.
QString notRegularFileRefusal(const QString& path);
// A file's size beside the limit it passed, as the player is told both: in MB where that tells them
// apart, else in bytes ("8388609 字节" beside "8388608 字节", never "8.0 MB" over "8 MB").
std::pair<QString, QString> sizesApart(qint64 size, qint64 limit);
// The cause of a failed file operation (`code`: errno) in the program's own words: a full disk, the
// limit on a file's size, a read-only disk, no permission, a name taken, a name not there; any other
// by its number (the system's own text is not in the player's language).
QString systemCause(int code);
// The cause of a failed operation on `file`: `code` is errno right after the failing call, 0 where
// the system told none (then what Qt says of the failure, in the program's words).
QString fileCause(const QFileDevice& file, int code);
// That a write stopped at the limit on a file's size (`limit` bytes), which the player can change.
QString fileSizeLimitCause(qint64 limit);

// The files the program makes for itself while it writes (a new content before its rename, an
// export being written, a downloaded database being read) carry a name of their own, so that what
// a killed run left can be told from the player's files: ".velmora-<kind>-<random><suffix>".
enum class OwnFile { Write, Export, Download };

// Removes the files of the `kinds` given that a run killed midway left in `folder` (and, with
// `subfolders`, in the folders directly in it, never through a link). Only names the program gives
// its own files are touched; the player's files stay whatever they are called. Runs where no write
// of those kinds is under way (as the program starts, before a download or an export).
void removeOwnLeftovers(const QString& folder, std::initializer_list<OwnFile> kinds, bool subfolders = false);

// Where the file or folder open as `fd` really is (the system's own record of it, not a look-up of
// a name), empty when unknown.
QString openedPathOf(int fd);

// Whether two looks at a name found the same file.
inline bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What stands at a name, looked at once without following a link there: its kind, its record (how
// many names the file has among it), and, for a file, whether the player may read and write it.
struct Standing {
  enum class Kind { Nothing, File, Folder, Pipe, Link, Device, Socket, Other, Unseen };
  Kind kind = Kind::Nothing;
  struct stat st {};
  bool readable = false, writable = false;
  int error = 0;  // why the name could not be looked at (Unseen)
  quint64 names() const { return static_cast<quint64>(st.st_nlink); }
};
// Judges `name` in the folder open as `folder` (AT_FDCWD: `name` as it stands; a link on the way to
// it is followed, one at it is not), opening nothing: a pipe is never waited on, and no descriptor of
// a file SQLite has open is closed (which would drop every lock of the program on it).
Standing standingAt(int folder, const QByteArray& name);

// A folder looked up once, opened by where it really was then (never through a link) and judged by
// where the open folder really is: every file read, made, renamed or removed in it, the databases
// and the files SQLite keeps beside them included, goes through the open folder, so a folder
// swapped for a link after the judgement cannot send a read or a write elsewhere.
class HeldFolder {
 public:
  // The folder `file` is named in, for writing `file`: refused (the reason in `error`) when
  // writeRefusal refuses the name, or when the folder, once open, is not the one judged or breaks
  // the data folder's rule. `afterCheck` runs right after the name was checked (for tests; by default
  // the hook of setBeforeReplaceForTests).
  static std::optional<HeldFolder> forFile(const QString& file, QString* error,
                                           void (*afterCheck)(const QString& file) = nullptr);
  // `folder` itself, judged the same way (also for reading in it); the refusals name `file`, the
  // program's name of the file to be reached in it, when one is given.
  static std::optional<HeldFolder> open(const QString& folder, QString* error, const QString& file = QString());

  HeldFolder(HeldFolder&& other) noexcept;
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder();

  int descriptor() const { return fd_; }
  // Where the folder really is: the path that was judged.
  const QString& path() const { return path_; }
  QString filePath(const QByteArray& name) const;

  // Makes a new file of the program's own (see OwnFile) exclusively: never over a name that is
  // there, never through a link. Returns its descriptor (to be closed by the caller) and its name,
  // or -1 with errno set.
  int makeOwnFile(OwnFile kind, const char* suffix, mode_t mode, QByteArray* name) const;
  // Renames `temporary` onto `name` when it is still the file `made` describes (one swapped for a
  // link or another file meanwhile is not put in place), and checks that `name` is that file
  // afterwards. `why` gets the reason of a failure.
  // With `replace` false, a name that is there (a file, a link) stays and the rename fails, also on a
  // file system that refuses the rename's flag to keep it (then by a link, or a placeholder).
  bool putInPlace(const QByteArray& temporary, const struct stat& made, const QByteArray& name, QString* why,
                  bool replace = true) const;
  // Renames the entry `from` of this folder to `to`, never over a name that is there (as putInPlace
  // does with `replace` false); false, errno set, when it did not.
  bool renameToNew(const QByteArray& from, const QByteArray& to) const;
  // Removes the entry `name` (a link itself, never what it leads to).
  bool remove(const QByteArray& name) const;
  // Opens the file `name` in this folder as openRegularFile does, a link at the name refused.
  bool openToRead(QFile& file, const QByteArray& name, qint64 maxBytes, QString* error) const;
  // Removes this folder's own files of the `kinds` given; with `minAgeSeconds`, only those unchanged
  // for at least that long: where another running copy may be writing, a younger one may be its.
  void removeOwnLeftovers(std::initializer_list<OwnFile> kinds, qint64 minAgeSeconds = 0) const;

 private:
  HeldFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
  // `real`: where the folder was found to be when the name was judged (empty: look it up now).
  static std::optional<HeldFolder> openJudged(const QString& folder, QString real, const QString* file,
                                              QString* error);
  int fd_ = -1;
  QString path_;
};

// The program's own folder in the runtime folder (held in memory, emptied at logout), for the user
// alone, so that no one else puts a file at a name in it, its syncs cost nothing, and a kill leaves
// nothing beside the player's files: made where it is missing, refused (the reason in `why`) where
// it is no folder or another user's.
std::optional<HeldFolder> privateFolder(QString* why);
// The name under which a program that opens names (QSettings) reaches `name` in `folder`: through
// the open folder itself, whatever its path leads to now.
QString heldPath(const HeldFolder& folder, const QByteArray& name);
// Whether `name` in `folder` is still the regular file `made` describes, nothing put in its place.
bool stillMade(const HeldFolder& folder, const QByteArray& name, const struct stat& made);

// For tests: runs when a folder to be held was judged, right before it is opened, with the folder's
// name as it was given (nullptr: none).
void setFolderJudgedForTests(void (*hook)(const QString& folder));

// Copies the regular file `from` to the new name `to`, judged as replaceFileContents judges its
// name: the copy is made through the folder opened once and given its name only where none stands,
// so nothing is written over or through a link. The source is read through that same open folder
// when it is named beside the copy (else through its own folder, opened and judged once), and a
// link, a pipe or a device at its name is refused, naming it: a copy holds the file's own bytes.
// `finish`, when given, runs on the complete copy before it takes `to`, given the folder held, the
// copy's temporary name in it and the file the copy is (which alone takes the name): what it adds
// stands in the file from its first moment at the name, and a copy it refuses (false, with the
// reason) is not put there. False, with `error`, when nothing was copied.
using CopyFinish = std::function<bool(const std::shared_ptr<HeldFolder>& folder, const QByteArray& temporary,
                                      const struct stat& made, QString* why)>;
bool copyToNewFile(const QString& from, const QString& to, QString* error = nullptr, const CopyFinish& finish = {});

// Writes all of `bytes` to `fd`; false (errno set) when that failed.
bool writeFully(int fd, const QByteArray& bytes);

// Makes `bytes` the whole content of the file named `path`: they are written into a new file in
// the folder the name is in and renamed onto the name only when complete, so a link standing at
// the name is replaced, never written through, and a reader sees the old file or the new one. A
// name that writeRefusal refuses is not written, nor a folder that was swapped for another
// between that check and the write. The new file keeps the mode of a file it replaces.
bool replaceFileContents(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// For tests: runs right after a writer's check of the name (writeRefusal), before its folder is
// opened: replaceFileContents, the exports and every HeldFolder::forFile for a text (nullptr: none).
void setBeforeReplaceForTests(void (*hook)(const QString& path));
// For tests: runs right after HeldFolder::makeOwnFile made a file, with its full name.
void setAfterOwnFileMadeForTests(void (*hook)(const QString& path));
// For tests: runs right after WritableFolder::putInPlace gave a file its name, with that full name.
void setAfterPutInPlaceForTests(void (*hook)(const QString& path));

// A free name beside `path`: its base name followed by " ", `label` and the current date and time
// (a number is added when that name is taken), with its extension. A name that would be longer than
// the system takes (with room for SQLite's companion names after it) has its base name shortened by
// whole characters. Empty, with `error` in the program's words, when no name could be looked at.
QString datedSiblingPath(const QString& path, const QString& label, QString* error = nullptr);

// Moves a file out of the way without deleting it: renames it to datedSiblingPath(). SQLite's companion files (-journal, -wal, -shm) go with it,
// so a new file of the old name never picks up their contents. Returns the new path, or an empty
// text (with `error`) when the file could not be renamed.
QString moveAsideDated(const QString& path, const QString& label, QString* error = nullptr);

}  // namespace velmora
