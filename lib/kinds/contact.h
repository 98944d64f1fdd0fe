/*
 * Contacts extractor: reads every AddressBook.sqlitedb of a backup into one person map
 * per file, lists the persons of the first file and answers name lookups by phone number
 * for the call-history and messages extractors. Address books hold thousands of persons
 * with a few labelled values each; lookups come once per call and per conversation, so
 * the normalised numbers are indexed once and a lookup is a hash probe. The call-history
 * and messages extractors may look names up from two threads at once: the address books
 * are read, and the numbers indexed, once, by whichever comes first. A reading cut short
 * by a stop is not kept: the next one reads the books whole.
 */
#ifndef QUARN_CONTACT_H
#define QUARN_CONTACT_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/joined_thread.h"
#include "kinds/kind.h"
#include "kinds/person.h"

class Contact : public Kind {
  public:
    using PersonMap = std::map<int32_t, std::unique_ptr<Person>>;

    Contact();
    ~Contact() override;

    // Always a new array (owned by the caller): one dictionary per person of the first
    // address book, ascending record id; empty when the backup has none.
    plist_t FindContent(void* device, int flag) override;
    // Each person's dictionary made and handed over in turn from the persons read.
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The persons the recovery engine finds in the free space and -wal page images of the
    // first address book, with the labelled values recovered beside them.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Reads one address-book file into map; stops at the first query that fails.
    static void AddContactList(PersonMap* map, const DatabasePath& database);
    // Reads the persons and values of an open address book (or of its recovered tables).
    static void ReadContactList(PersonMap* map, sqlite3* db);

    // Row callbacks; context is the PersonMap being filled. Both return 0.
    static int PersonCallback(void* context, int columns, char** texts, char** names);
    static int PropertiesCallback(void* context, int columns, char** texts, char** names);

    // Appends one dictionary per person of map to array.
    static void ConvertToPlist(const PersonMap& map, plist_t array);
    // The list's dictionary of one person.
    static plist_t PersonDict(const Person& person);

    // Name of the first person (maps in order, ascending id, values in order) one of whose
    // normalised values has a ";"-separated piece equal to phone, or null. The text belongs
    // to this extractor and stays valid while it lives; callers copy it, never free it.
    const char* FindNameByPhone(void* device, const char* phone);

    // Starts reading the address books on a thread of their own when the process has a
    // core to spare, for a list about to read its own database and then look names up;
    // the first lookup waits for what is still being read. Once. The thread answers to
    // the extractor's stop (Kind::StopWhen).
    void ReadAhead(void* device);

    // The label between the built-in markers, or the whole text for a custom label.
    static std::string CutLabel(const char* text);

    // A value made of digits and "-" only loses its "-"; any other value is kept as is.
    static std::string StoredValue(const char* text);

  private:
    // Reads every address book of the backup, in key-list order, into one map each. A
    // file that cannot be read leaves an empty map.
    void StorePersonMap(void* device);
    // Reads the address books unless they were read whole before; true when they are
    // (maps_ then never changes again), false when this thread's stop cut the reading.
    bool ReadOnce(void* device);
    void IndexPhones();
    static void AddUnclaimedValues(sqlite3* db, sqlite3* live, PersonMap* map);

    std::mutex readMutex_;
    bool read_ = false;  // under readMutex_
    std::vector<std::unique_ptr<PersonMap>> maps_;
    std::once_flag indexOnce_;
    std::unordered_map<std::string, const Person*> phoneIndex_;
    std::once_flag aheadOnce_;
    JoinedThread readingAhead_;  // uses everything above, so it is joined first
};

#endif
