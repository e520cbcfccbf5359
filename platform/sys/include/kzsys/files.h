// Safe file creation for the whole suite: unique work files made with mkstemp
// under the suite's name prefixes, and output files that appear only when
// complete (written to a temporary file beside the target, then renamed).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kzsys {

// A work file opened for reading and writing ("w+b").
struct WorkFile {
  std::FILE* fp = nullptr;
  std::string path;
};

// Creates a unique work file from a template whose last six characters are
// "XXXXXX" (for example "_STXXXXXX", or "/tmp/dir/_DSTXXXXXX"); a template
// without a folder is made in the current directory. Returns false with
// errno set when the file cannot be made.
bool create_work_file(const std::string& name_template, WorkFile& out);

// Closes and removes a work file; safe to call on an empty one.
void remove_work_file(WorkFile& wf);

// Output file written through a temporary file beside the target. commit()
// flushes, closes and renames it over the target; an uncommitted file is
// removed when the object goes away, leaving any earlier target untouched.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the temporary file for the target; false with errno on failure.
  // The file gets mode (for example 0600, or the mode of the file it
  // replaces), or with mode -1 the usual mode of a new file. A target that
  // is a symbolic link is followed: the temporary file lies in the folder
  // of the link's target, which it replaces. An existing target that is no
  // regular file (a device, a FIFO) is opened and written in place (the
  // temporary path is then that node).
  bool open(const std::string& target, bool binary = true, int mode = -1);
  std::FILE* fp() const { return fp_; }
  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_; }
  bool is_open() const { return fp_ != nullptr; }

  // How commit() replaces an existing regular file. durable: renamed over
  // it, where ext4 starts writing the new data out before the rename
  // returns, so that a crash leaves the old file or the new one, never an
  // empty one. quick: swapped with it in one step and the old one removed
  // (for large outputs a tool makes again: no write-out of its pages, which
  // costs as much as writing them).
  enum class Replace { durable, quick };

  // Completes the file; false (and the temporary removed) on any write,
  // close or rename failure.
  bool commit(Replace how = Replace::durable);
  // Drops the partial output.
  void discard();

 private:
  std::FILE* fp_ = nullptr;
  std::string target_;
  std::string temp_;
  std::string dest_;       // the node the commit replaces (links followed)
  bool in_place_ = false;  // written in place: nothing to rename or remove
};

// A file replaced in its folder, the folder held open: the test of what is
// there and the replace act on that one folder whatever its path does
// meanwhile, and each call names the file alone (no path walked again).
// The folder is reached from a base folder without following a symbolic
// link below it, so a file written this way cannot leave the base.
class HeldFolder {
 public:
  HeldFolder() = default;
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  // Holds the folder of path, a native path below base by plain names (no
  // "." or ".." or empty name). false with errno: ELOOP or EXDEV for a
  // symbolic link (or a name leading out) below base, EINVAL for a path
  // not written below base, or what opening a folder gives. base itself may
  // be reached through links.
  bool open_beneath(const std::string& base, const std::string& path);
  // What the file's name holds now, links not followed: 1 an entry (st
  // filled), 0 none, -1 an error (errno).
  int status(struct stat& st) const;
  // True when the entry of st, a regular file, holds exactly data (one read).
  bool holds(const struct stat& st, std::string_view data) const;
  // True when this process may write the regular file of st.
  bool writable(const struct stat& st) const;
  // The file replaced by data, or made when exists is false: through a
  // temporary file in the folder renamed over it (a new file through an
  // unnamed one that appears complete). mode as OutputFile's. false with
  // errno, and nothing left behind.
  bool replace(std::string_view data, int mode, bool exists);

 private:
  bool replace_named(std::string_view data, int mode);
  int fd_ = -1;
  std::string name_;
};

// Removes the temporary files an OutputFile of target left when its writer
// was killed: entries of target's folder named "." + name + "." + six
// letters or digits, regular files of this user that no living writer holds
// (a writer keeps a lock on its temporary file). It reads the whole
// folder, so it runs where a person opens and saves a file (the editor),
// not at every output of a tool. Returns how many were removed.
int remove_stale_temporaries(const std::string& target);

// Opens an input file for reading (mode "r" or "rb"); a folder is refused
// (null, errno EISDIR), as is what fopen refuses.
std::FILE* open_input(const std::string& path, const char* mode = "rb");

// Reads a whole file into a string; false when it cannot be read.
bool read_file(const std::string& path, std::string& out);

// A regular file mapped whole for reading, without copying it: for a pass
// over a large input. The file must not shrink while it is mapped.
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // false when the path is no regular file that can be opened and mapped
  // (read_file may still read it, a pipe for one).
  bool open(const std::string& path);
  std::string_view text() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

// Writes a whole file through OutputFile; false on failure.
bool write_file_atomic(const std::string& path, const std::string& data, bool binary = true, int mode = -1);

// Identity and change marks of a file; a replaced or rewritten file gets
// another stamp. A missing file has the stamp with exists false.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp stamp_of(const struct stat& st);
// False when stat fails for another reason than a missing file.
bool stamp_path(const std::string& path, FileStamp& stamp);

// True when both paths name one existing file (same device and inode), so
// that an output named in another way is not written over an input.
bool same_file(const std::string& a, const std::string& b);

// A native path for a name read from a file: the path itself when it
// exists, else the same path with each missing component replaced by the
// one entry of its folder that matches it ignoring ASCII case (the first in
// byte order when several do); the path unchanged when none matches.
std::string match_name_case(const std::string& path);

// match_name_case over many paths: a path there as written costs one test;
// otherwise each folder that holds a last component is listed once for the
// matcher's life and each leading folder is tested once, so the names of one
// folder cost one listing instead of one per name. Files made or removed
// while the matcher lives are not seen in its listings. Listings are shared
// between matchers while their folder is unchanged (the folder's stamp is
// compared, and a folder changed shortly before it was read is read again),
// so output files not made yet cost a status test of their folder rather
// than a listing.
class NameCaseMatcher {
 public:
  // The match of path, valid until the next call.
  const std::string& match(const std::string& path);
  // Appends the match of folder + name + ext (folder ending with "/", name
  // and ext with no "/"): the folder's form on the disk and its listing are
  // found once for all the names of a folder that follow each other.
  void append_match(std::string& out, const std::string& folder, std::string_view name,
                    std::string_view ext = {});
  // The same match in up to three parts that joined are the match (views
  // valid until the matcher's next call), for a writer that puts it in place.
  struct Parts {
    std::string_view a, b, c;
  };
  Parts match_parts(const std::string& folder, std::string_view name, std::string_view ext);
  // Whether every name in folder (ending with "/") but "." and ".." matches
  // as written: the folder holds nothing else, or is not there at all.
  bool names_as_written(const std::string& folder);

  // Names looked up by view as well (no copy of a path's last part).
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  struct Listing {
    bool listed = false;
    std::unordered_set<std::string, NameHash, std::equal_to<>> names;
    std::unordered_map<std::string, std::string> folded;  // lower case: first in byte order
  };

 private:
  // The match of a path not matched last, into out.
  void match_new(const std::string& path, std::string& out);
  // The lower-case form of a name in a buffer of the matcher's own.
  const std::string& folded_key(std::string_view name);
  const Listing& listing(const std::string& dir);
  // The path path[0, end) exists as written (its folder is path[0, last)).
  bool found_as_written(const std::string& path, size_t last, size_t end);
  // The component part of folder done as it is on the disk; "" none.
  std::string component(const std::string& done, const std::string& part, bool last);
  // The leading folders path[0, last) matched once (start: after a leading "/").
  const std::optional<std::string>& lead_match(const std::string& lead_text, size_t start, size_t last,
                                               const std::string& path);

  std::unordered_map<std::string, std::shared_ptr<const Listing>> listings_;
  std::unordered_map<std::string, std::string> folders_;  // done + part of a leading folder: the match
  // The leading folders of a path as written: as they are on the disk
  // (ending with "/"), or absent when one of them is not found.
  std::unordered_map<std::string, std::optional<std::string>> leads_;
  // The leading folders of the last path and of its folder's listing: the
  // paths of a list mostly share them.
  std::string last_lead_, last_dir_;
  const std::optional<std::string>* last_lead_match_ = nullptr;
  const Listing* last_listing_ = nullptr;
  // Paths found as written, by their folder as written: after kListAfter of
  // one folder the folder is listed and answers for the rest.
  static constexpr int kListAfter = 32;
  std::unordered_map<std::string, int> hits_;
  std::string last_path_, last_match_, key_;
  std::string last_written_dir_;
  const Listing* last_written_ = nullptr;
  // Makes the name_ fields below those of folder.
  void name_folder_state(const std::string& folder, size_t start);
  // append_match's folder as written, its leading folders' match and the
  // listing of that match (null while the folder cannot be listed).
  std::string name_folder_;
  const std::optional<std::string>* name_lead_ = nullptr;
  const Listing* name_listing_ = nullptr;
  bool name_dots_only_ = false;  // that listing holds only "." and ".."
  std::string joined_;
};

}  // namespace kzsys
