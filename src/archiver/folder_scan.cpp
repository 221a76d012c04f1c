/*
 * Walks a folder tree depth first and collects each non-folder entry whose attributes pass
 * attributesTaken and whose own name matches any mask, together with its path relative to the
 * root. Names are sorted within each folder, so the order of the results does not depend on the
 * listing order. A folder that cannot be listed or an entry that vanished does not stop the walk;
 * only the first such problem is recorded. Mask turns a wildcard pattern into states, which
 * matchStates runs without regard to case, backtracking at each '*'.
 */
#include "folder_scan.h"

#include "names.h"
#include "platform.h"
#include "zipdir.h"

#include <algorithm>

namespace bundlor {

namespace {

// firstProblemBefore holds how many files had been collected when the first problem occurred;
// later problems are ignored.
void noteProblem(ScanResult& result, int code)
{
    if (result.firstProblem == 0) {
        result.firstProblem = code;
        result.firstProblemBefore = result.files.size();
    }
}

void walk(const std::string& folder, const std::string& prefix, const std::vector<Mask>& masks, ScanResult& result)
{
    std::vector<std::string> names;
    if (!platform::listFolder(folder, names)) {
        noteProblem(result, ZIPDIR_FOLDER_NOT_LISTED);
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.empty() || name[0] == '.')
            continue;
        const std::string path = folder + "/" + name;
        const std::string relative = prefix + name;
        platform::FileInfo info = platform::stat(path);
        // A missing entry that is a link leading nowhere is still taken, as a non-file with the
        // system attribute; anything else missing is reported.
        if (info.kind == platform::Kind::Missing) {
            if (!platform::linkLeadsNowhere(path)) {
                noteProblem(result, ZIPDIR_OPEN_ERROR); // gone since the listing, or not reachable
                continue;
            }
            info.kind = platform::Kind::Other;
        }
        if (info.kind == platform::Kind::Folder) {
            // Folders reached through a link are not entered, which keeps a link cycle from
            // recursing forever.
            if (!info.link)
                walk(path, relative + "/", masks, result);
            continue;
        }
        // Regular files carry the archive attribute and every other kind carries the system
        // attribute, so the attribute filter can treat the two apart.
        std::uint32_t attributes = info.kind == platform::Kind::File ? kAttrArchive : kAttrSystem;
        if (info.readOnly)
            attributes |= kAttrReadOnly;
        if (!attributesTaken(attributes))
            continue;
        if (!std::any_of(masks.begin(), masks.end(), [&](const Mask& m) { return m.matches(name); }))
            continue;
        FoundFile f;
        f.path = path;
        f.relativeName = relative;
        f.size = info.size;
        f.mtime = info.mtime;
        f.attributes = attributes;
        f.device = info.device;
        f.inode = info.inode;
        result.files.push_back(std::move(f));
    }
}

} // namespace

bool attributesTaken(std::uint32_t a)
{
    if (a & 0x2000) // NOT_CONTENT_INDEXED
        return true;
    return a == 0 || a == 0x80 || (a & (kAttrArchive | kAttrReadOnly | 0x800 | 0x4000)) != 0;
}

Mask::Mask(const std::string& text)
{
    // An empty mask and "*.*" both become "*", which matches every name, including names without a
    // dot.
    const std::string source = (text.empty() || text == "*.*") ? std::string("*") : text;
    bool skip = false;
    for (char c : source) {
        if (c == '*') {
            skip = true;
        } else if (c == '?') {
            if (!skip)
                states_.push_back(State{false, true, 0});
        } else {
            // A literal after a '*' is marked skipTo: matching searches forward for it instead of
            // requiring it at the current position.
            states_.push_back(State{skip, false, asciiUpper(c)});
            skip = false;
        }
    }
    // The final state's literal is the end marker, so a mask only matches when the name ends
    // there; after a trailing '*', the search simply runs to the end.
    states_.push_back(State{skip, false, 0}); // the end of the name
    trailingDot_ = !source.empty() && source.back() == '.';
}

bool Mask::matches(const std::string& name) const
{
    // With a mask such as "README.", a name without any dot gets one appended, so "readme" is
    // tested as "readme." and matches.
    if (trailingDot_ && name.find('.') == std::string::npos)
        return matchStates(name + ".");
    return matchStates(name);
}

bool Mask::matchStates(const std::string& name) const
{
    // The name with its end marker, matched state by state; a '*' remembers
    // where to resume when a later state fails.
    struct Resume {
        std::size_t pos;
        std::size_t state;
    };
    std::vector<Resume> stack;
    const std::size_t length = name.size() + 1; // position length - 1 is the end marker
    auto at = [&](std::size_t i) { return i < name.size() ? asciiUpper(name[i]) : '\0'; };
    std::size_t pos = 0;
    std::size_t s = 0;
    for (;;) {
        bool ok = true;
        while (s < states_.size()) {
            const State& st = states_[s];
            if (st.skipTo) {
                while (pos < length && at(pos) != st.literal)
                    ++pos;
                if (pos >= length) {
                    ok = false;
                    break;
                }
                // The retry starts one past this hit of the same state. With "*B" on "BAB", the
                // first B fails at the end state, the resume point {1, 0} finds the B at position
                // 2, and then the end marker matches.
                if (pos + 1 < length)
                    stack.push_back(Resume{pos + 1, s});
            }
            if (pos >= length || (!st.any && at(pos) != st.literal)) {
                ok = false;
                break;
            }
            ++pos;
            ++s;
        }
        if (ok && pos == length)
            return true;
        if (stack.empty())
            return false;
        pos = stack.back().pos;
        s = stack.back().state;
        stack.pop_back();
    }
}

bool scanFolder(const std::string& folder, const std::vector<Mask>& masks, ScanResult& result)
{
    // The root is listed once up front, so a root that cannot be listed makes the call fail
    // instead of becoming a recorded problem.
    std::vector<std::string> probe;
    if (!platform::listFolder(folder, probe))
        return false;
    walk(folder, "", masks, result);
    return true;
}

} // namespace bundlor
