/*
 * A folder tree that kelvane-cli writes into, made safe against what a backup or the
 * folder itself may hold. Names from a backup's manifest become path components that stay
 * inside the root: empty components and "." are dropped (so an absolute path starts at
 * the root), ".." and control characters (NUL, line breaks) are written as %XX, and each
 * component is cut to 255 bytes keeping its extension. Folders are walked and created
 * component by component with openat and O_NOFOLLOW from the open root, so a link
 * planted anywhere in the destination is never followed; the library is handed a path
 * through the walked folder's descriptor (/proc/self/fd/N/name), which names that very
 * folder whatever happens to the path meanwhile.
 */
#ifndef KELVANE_SAFE_TREE_H
#define KELVANE_SAFE_TREE_H

#include <map>
#include <string>
#include <string_view>
#include <vector>

class SafeTree {
  public:
    SafeTree() = default;
    ~SafeTree();
    SafeTree(const SafeTree&) = delete;
    SafeTree& operator=(const SafeTree&) = delete;

    // Creates root (and its parents) when missing and opens it. False when it cannot.
    bool Open(const std::string& root);

    // The components of a device path under the root: the domain, then each component of
    // path, made safe as above. Never empty when domain or path holds a name.
    static std::vector<std::string> Components(std::string_view domain, std::string_view path);
    // One component made safe; "" for one that is dropped.
    static std::string SafeComponent(std::string_view component);

    // The descriptor of the folder at components below the root, created where missing;
    // owned by the tree. -1 when one of them is taken by anything but a folder (a link
    // included) or cannot be made.
    int Folder(const std::vector<std::string>& components);

    // A path for the library that names name inside the folder of descriptor folder.
    static std::string PathIn(int folder, const std::string& name);

    // The same, relative to the root, for messages and listings.
    static std::string Joined(const std::vector<std::string>& components);

  private:
    void CloseFolders();

    int root_ = -1;
    std::map<std::string, int> folders_;  // by joined components, a bounded cache
};

#endif
