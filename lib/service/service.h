/*
 * The one header of libquarn that the program includes: the service table handed out by
 * CreateDataRecoveryService, the record of one backup and the content kinds.
 *
 * Ownership across this boundary:
 *  - the table belongs to the caller and goes back through FreeiDeviceBackupService;
 *  - a BackupDevice list belongs to the library's caller and goes back through
 *    FreeBackupDevice (the second operation);
 *  - every plist_t returned by GetContentList is a new tree that the caller frees with
 *    plist_free.
 *
 * Content lists are plist arrays of dictionaries, one per item, in the library's order.
 * Keys are ASCII; every value is a UTF-8 string node unless marked (uint) or (array). Dates
 * are display texts in local time. Beside every date key K stands "K_iso", the same date
 * in ISO 8601 that no zone changes: an instant in UTC, "2024-11-10T15:20:00Z" (so the
 * hour repeated when clocks go back stays exact); for an all-day calendar item or
 * reminder, its day, "2024-11-29"; for a floating one (a time bound to no zone), its
 * wall-clock time without a zone, "2024-11-29T10:00:00"; "" where K is "". The display
 * text of an all-day or floating item is that same wall-clock time, in every zone. The
 * program's kind table (src/bridge/kind_table.cpp) declares the same keys, and a test
 * holds the two together.
 *
 *  CT_CALL_HISTORY: "name" the caller's contact name; "address" the number or address;
 *      "date" when ("date_iso"); "type" the direction in words; "duration" as a display text;
 *      "country_code", "network_code" the carrier codes; "location" the caller's place.
 *  CT_CONTACT: "id" (uint) the person's record number; "name", "organization",
 *      "department", "note", "birthday" (the stored text), "birthday_iso" (its day, or ""),
 *      "jobTitle", "nickName", "creationDate" ("creationDate_iso");
 *      "properties" (array): ONE-ENTRY DICTIONARIES, in the person's order. Each element
 *      maps one label (for example "Mobile") to its string value. A person may carry the
 *      same label more than once (two Mobile numbers); a single dictionary could not hold
 *      both, so every (label, value) pair is its own element and none is dropped. Readers
 *      iterate the array, then the one entry of each element. "firstName", "middleName",
 *      "lastName" the parts of "name"; "property_details" (array) one dictionary per
 *      element of "properties", in the same order: "kind" the address book's property
 *      ("phone", "email", "address", "url", "im", "date", "related", "social" or
 *      "other"), "label" as stored ("_$!<Mobile>!$_", or the user's own; "" for none),
 *      "group" (uint) the value's row, which the parts of one address share, and "part"
 *      the key of an address part ("Street", "City", ...; "" for other values, whose
 *      "properties" value is then the plain value, not "Key:value").
 *  CT_SMS: one conversation: "id" its identifier; "phone" the other party's handle;
 *      "another" the other party's name or second handle; "message" (array, absent when
 *      the conversation has none) of dictionaries: "country", "service", "text", "date",
 *      "date_iso", "type" (uint, not 0: sent by the device's owner).
 *      A group conversation (any chat whose identifier is no party's handle, and an iOS 4
 *      or 5 group of several members, "id" "group-" and its row id) also has "group" "1",
 *      "phone" "", "another" its name or else its members' names or handles joined with
 *      ", ", and "members" (array) of dictionaries "phone", "name". Each message may add,
 *      every key absent when it does not apply: "sender", "sender_name" (received group
 *      messages: the sender's handle and contact name); "reactions" (array) of
 *      dictionaries "type" (love, like, dislike, laugh, emphasize, question or emoji),
 *      "emoji" (emoji tapbacks that name one), "from" (the reacting party's handle, "" for
 *      the device's owner), "from_name"; "edited" "1" with "edit_history" (array, oldest
 *      first) of dictionaries "text", "date" (the earlier texts; "date" may be "");
 *      "unsent" "1" (its "text" is then ""); "reply_to" (uint) the index in this
 *      conversation's "message" array of the message it answers; "attachments" (array)
 *      of the dictionaries CT_SMS_ATTACHMENT lists for the message's files. Tapbacks are
 *      never messages of their own.
 *  CT_SMS_ATTACHMENT, CT_CAMERA_ROLL, CT_PHOTO: one picture: "file_name" the name a copy
 *      gets; "path" the stored file inside the backup; "size" (uint) bytes; "type" (uint)
 *      0 for a picture, 1 for another file; "query_path" the file's path on the device.
 *  CT_NOTE: "create_date", "modify_date" (and their "_iso"), "title", "body" (plain text); "locked"
 * "1" only on a note protected by a password, whose "body" is then "" (its text is encrypted).
 *  CT_SAFARI: "url"; "type" "history" or "bookmark"; "title"; "lastVisitedDate"
 * ("lastVisitedDate_iso"); "visitCount" (uint). CT_CALENDAR, CT_REMINDER: "title"; "type" (uint)
 * event or reminder; "location", "description", "url", "start_date", "end_date" (and their "_iso";
 * a reminder's end is when it was completed), "area" (time zone); "all_day" "YES" or "NO"; "status"
 * "Completed" or "Uncompleted"; "item_id" the item's own identifier, the same on every reading of
 * the backup: its store's backup file name, ":" and its row in that store. CT_VOICE_MEMO: "date"
 * ("date_iso"), "title", "duration" (display text), "name" the file's name, "path" the stored file
 * inside the backup, "size" (uint) bytes.
 */
#ifndef QUARN_SERVICE_H
#define QUARN_SERVICE_H

#include <stdint.h>

#if defined(QUARN_BUILDING_LIBRARY)
#define QUARN_API __attribute__((visibility("default")))
#else
#define QUARN_API
#endif

#ifdef __cplusplus
class VqBase;
class CallHistory;
class Contact;
class Sms;
class SmsAttachment;
class Note;
class History;
class Calendar;
class Recording;
class Photo;
#define QUARN_CLASS(name) name
#else
#define QUARN_CLASS(name) void
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* plist_t;

typedef enum iDeviceContentType {
    CT_CALL_HISTORY = 0,
    CT_CONTACT = 1,
    CT_SMS = 2,
    CT_SMS_ATTACHMENT = 3,
    CT_NOTE = 4,
    CT_SAFARI = 5,
    CT_CALENDAR = 6,
    CT_REMINDER = 7,
    CT_VOICE_MEMO = 8,
    CT_CAMERA_ROLL = 9,
    CT_PHOTO = 10
} iDeviceContentType;

/* One backup folder. Texts are malloc'd UTF-8 owned by the record and may be null, except
 * backupPath, which always ends in "/". Fields 10 to 19 stay null until AnalyzeBackup. */
typedef struct BackupDevice {
    char* deviceName;
    char* lastBackupDate; /* "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local time */
    char* serialNumber;
    char* productName;
    char* productType;
    char* productVersion;
    char* uniqueIdentifier;
    int32_t isEncrypted; /* 1: protected by a backup password */
    char* backupPath;
    QUARN_CLASS(VqBase) * manifest; /* an Mbdb (manifestKind 0) or a ManifestDb (1) */
    QUARN_CLASS(CallHistory) * callHistory;
    QUARN_CLASS(Contact) * contact;
    QUARN_CLASS(Sms) * sms;
    QUARN_CLASS(SmsAttachment) * smsAttachment;
    QUARN_CLASS(Note) * note;
    QUARN_CLASS(History) * history;
    QUARN_CLASS(Calendar) * calendar; /* calendar events and reminders */
    QUARN_CLASS(Recording) * recording;
    QUARN_CLASS(Photo) * photo; /* camera roll and other photos */
    struct BackupDevice* next;
    int32_t manifestKind; /* 0: Manifest.mbdb, 1: Manifest.db */
} BackupDevice;

/* The operations, in the slot order callers rely on. The first four were the whole table
 * of earlier versions and keep their places, so a caller built for four works unchanged.
 * A slot whose operation this build lacks is NULL: test a later slot before calling it. */
typedef struct DataRecoveryService {
    BackupDevice* (*GetBackupDeviceList)(void);
    void (*FreeBackupDevice)(BackupDevice* list);
    int (*AnalyzeBackup)(BackupDevice* device);
    /* The fourth operation. Once a caller has asked a record for a second kind, the kinds it has
     * not asked for yet are prepared ahead on the other cores the process may use (in the order of
     * the library's kind table, lib/service/content_kinds.cpp: contacts first, whose names the
     * other kinds use), and each call waits only for its own kind. The lists are the same as
     * without; the calling rules are unchanged (one thread per record), and AnalyzeBackup again or
     * FreeBackupDevice stops that work. */
    plist_t (*GetContentList)(BackupDevice* device, iDeviceContentType type);
    /* The fifth operation: opens a backup protected by a backup password (isEncrypted 1), so that
     * AnalyzeBackup and GetContentList read it as an unprotected one. password: UTF-8,
     * terminated; the library keeps no copy of it, wipes the key derived from it at once
     * and the backup's own keys when the record is freed. Returns
     *    0  unlocked: call AnalyzeBackup next (again, if it ran before). Listed files are
     *       read through OpenPlainFile (below). What must be
     *       decrypted to disk lies in a private folder of this process (mode 0700; see
     *       RemovePrivateFolders below for where) that goes with FreeBackupDevice, at
     *       exit, or when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the process. A file whose
     *       key is missing or damaged, or that is cut short, is left out of its list like
     *       a missing file;
     *    1  wrong password: nothing changed, another try may follow;
     *    2  stopped (see below): nothing changed;
     *    3  the password is right, but there is no folder to put the plaintext in: none
     *       of $XDG_RUNTIME_DIR, $TMPDIR and /tmp is a folder that only this user can
     *       change (a shared temporary folder counts when it has the sticky bit and
     *       belongs to root). Nothing changed;
     *   -1  not a readable protected backup: not protected, its keybag cut short, damaged
     *       or incomplete (the first derivation round without its salt, say), or the class
     *       key that its manifest key names absent; also for a null device.
     * Deriving the keys takes seconds on purpose, up to a minute for the largest round
     * counts: call it off the GUI thread. A record must not be used by two threads at
     * once, here as everywhere, with one exception: UnlockBackup(device, NULL), from any
     * thread, asks the unlock of device that runs on another thread to stop; that unlock
     * returns 2 within a few milliseconds. The stop call itself reads nothing of the
     * record and returns 0 when an unlock of device was running, else -1. */
    int (*UnlockBackup)(BackupDevice* device, const char* password);
    /* The sixth operation: the backups of any folder. A folder holding a Manifest.mbdb or
     * Manifest.db is one backup (one record); any other folder is read as a backup root, one record
     * per subfolder holding a manifest, in the folder's listing order (a folder written by
     * "idevicebackup2 backup DIR" is such a root: DIR/<device id>/). The records are
     * listed, not analysed, as from the first operation, with backupPath the folder as given plus
     * one
     * "/". Null when folder is null, empty, not a folder or holds no backup. The caller
     * frees the list with FreeBackupDevice. Reads only. */
    BackupDevice* (*GetBackupDeviceListAt)(const char* folder);
    /* The seventh operation: the deleted and overwritten rows still lying in one SQLite database
     * file (any file, from a backup or not), read from its free space, its freed pages, the older
     * page images of the "-wal" and "-journal" files beside it, and the overflow pages of those
     * rows. Reads only: the files are opened read-only, never through SQLite, nothing is created
     * beside them. Returns an array of dictionaries, one per record, in the order found: "table"
     * the table whose columns the record fits ("" when none fits; a dropped table's name when its
     * CREATE TABLE text was found in the free space); "rowid"  (uint) the row's rowid, absent when
     * it was overwritten (a negative one as its two's complement); "values" (array) one node per
     * column: a string for text, uint for an integer (negative ones as their two's complement),
     * real, data for a blob, and an empty string for NULL; an INTEGER PRIMARY KEY column holds the
     * rowid, or NULL when the rowid is unknown; "types"  (array) per column "null", "integer",
     * "real", "text" or "blob"; "source" where the record lay: "freeblock", "unallocated" (between
     * a page's cell pointers and its cells), "free-page" (a freelist page or a page no tree uses),
     * "overflow" (a record completed from a freed overflow chain), "wal" (a log frame older than
     * its page's current image, or the main file's image of a page the log replaces) or "journal";
     *   "page"   (uint) the page the record's cell lies in.
     * A record equal to a live row of its table (same rowid and values) is left out, and
     * one found in several places is listed once. NULL when path is null, unreadable or
     * not a SQLite database; an empty array when nothing deleted remains. A damaged file
     * gives what can be read. The caller frees the array with plist_free. */
    plist_t (*RecoverDatabaseRecords)(const char* path);
    /* The eighth operation, after AnalyzeBackup (and UnlockBackup for a protected backup):
     * a new list (the caller frees it with plist_free) of the kind's deleted items, with
     * the keys of GetContentList for that kind plus "deleted_from", where the item was
     * found:
     *   "recently-deleted"  a store the phone keeps deleted items in for about 30 days
     *       (messages, notes of the Recently Deleted folder and those marked for deletion,
     *       trashed photos, deleted voice memos); the live lists leave such items out, as
     *       the phone shows them;
     *   "free-space"  rows the seventh operation reads back from the kind's database
     *       (free blocks, unallocated space, freed pages, overflow chains), read with the
     *       kind's own queries;
     *   "wal"  the same from the older page images of the database's write-ahead log;
     * an item both in a Recently Deleted store and in free space is one item, marked
     * "recently-deleted". Where
     * the store dates it, "deleted_date" (a display text in local time, as the other
     * dates) and "deleted_date_iso" (the same instant in ISO 8601). No item of the live
     * list is in it. For messages, conversations as in
     * CT_SMS, each holding only its deleted messages. Empty for a kind with nothing
     * deleted; null for a type above 10 or an unanalysed record. It may run while the
     * kind's live list is being prepared; the calling rules of GetContentList hold. */
    plist_t (*GetDeletedContentList)(BackupDevice* device, iDeviceContentType type);
    /* The ninth operation: whether the kind's list, once asked for with GetContentList,
     * is what the backup holds, so that a caller can tell an empty kind from one that
     * could not be read. Returns
     *    0  read: every database of the kind is sound (the list may be empty);
     *    1  the backup holds no database of the kind (the list is empty);
     *    2  a database of the kind is damaged or cannot be read (cut short, overwritten,
     *       not a database): the list holds what could be read of the others, if anything;
     *    3  a protected backup's database of the kind could not be decrypted (its key is
     *       missing or unusable, the file is cut, or the private folder had no room); the
     *       reason is in the system log. 3 wins over 2 when a kind has both;
     *   -1  a null or unanalysed device, or a type above 10.
     * A kind read from several databases (calls, notes, Safari, reminders, voice memos)
     * is 1 only when it has none of them. SQLite files are opened read-only and checked
     * with SQLite's quick check once per analysis (about as long as reading the file
     * once); the result is remembered until AnalyzeBackup runs again. Calling rules of
     * GetContentList. */
    int (*GetContentStatus)(BackupDevice* device, iDeviceContentType type);
    /* The tenth operation: every file of an analysed backup (after AnalyzeBackup, and for a
     * protected one after UnlockBackup), as its manifest records it: a new array (plist_free) of
     * one dictionary per manifest record, in manifest order, whether the backup holds the record's
     * file or not. Keys: "domain", "path": where the device kept it (domain and path within the
     * domain); "file_id": the identifier the backup stores it under, for ExtractBackupFile; "kind":
     * "file", "folder" or "link"; "size" (uint): the file's bytes as recorded (of the plaintext,
     * protected or not); "modified": the recorded modification time, ISO 8601 in local time with
     * its UTC offset ("2024-11-10T16:20:00+01:00"); absent when the manifest records none;
     *   "protection" (uint): the data protection class; only for a protected backup.
     * Records whose identifier could name nothing inside the backup folder (empty, with
     * "/", NUL or a leading ".") are left out, as from every list. Tests no backup file.
     * Null for a null or unanalysed record, or a manifest that cannot be read (a protected
     * backup still locked). */
    plist_t (*GetBackupFileList)(BackupDevice* device);
    /* The eleventh operation: writes one file of an analysed backup into the new file destination
     * (a path whose folder exists; UTF-8), decrypted and cut to its recorded size for a protected
     * backup, with the record's modification time. It is written under a temporary name in
     * that folder and renamed only when complete, never over an existing name: a link or
     * anything else at destination makes it fail, and a failure leaves nothing behind. The
     * folder is resolved once; the last component is never followed. fileId is a "file_id"
     * of GetBackupFileList, or "Manifest.db" / "Manifest.mbdb" for the backup's manifest
     * itself (a Manifest.db in plaintext when the backup encrypts it). Returns
     *    0  done;
     *    1  no such file: the manifest has no record of fileId (or the record is null or
     *       unanalysed);
     *    2  not readable or not decryptable: a folder or link record, a backup file that is
     *       absent, no regular file or cut short, a key that is missing or damaged, or a
     *       protected backup still locked;
     *    3  cannot write: destination taken, its folder missing or not writable, no room.
     * Nothing is ever written into the backup. */
    int (*ExtractBackupFile)(BackupDevice* device, const char* fileId, const char* destination);
    /* The twelfth operation: the kind's list item by item, without the list. Hands each
     * item GetContentList's list would hold (the same dictionary, in the same order) to
     * record(context, item) as soon as it is made; the item belongs to the library and is
     * freed when record returns (record may change it meanwhile), so record copies what it
     * keeps. A non-zero return from record stops the stream. Returns
     *    0  the list was read to its end (GetContentStatus then tells whether it is all
     *       the backup holds); no call to record for a kind that has nothing;
     *    1  record stopped it;
     *   -1  a null device or record, an unanalysed device, a type above 10, or a failure
     *       inside the library (logged) after which the items handed over are not all.
     * Calls are made one by one as their rows are read and named (the contacts are read
     * first, for the names), and contacts one by one from the persons read, so no list
     * of them is kept; the other kinds make their list first and hand it over item by
     * item. A stream starts no preparation ahead (see GetContentList); a list prepared
     * ahead already is handed over from there. One
     * difference with GetContentList: a call database that breaks off part-way has the
     * calls read before the break named, where GetContentList names them only when a
     * later call database of the backup is read to its end. Calling rules of
     * GetContentList; record must not call into the table for the same device. */
    int (*StreamContentList)(BackupDevice* device, iDeviceContentType type,
                             int (*record)(void* context, plist_t item), void* context);
} DataRecoveryService;

/* Returns a new table (malloc); the caller releases it with FreeiDeviceBackupService. */
QUARN_API DataRecoveryService* CreateDataRecoveryService(void);

/* Releases a table from CreateDataRecoveryService; records listed through it stay valid. */
QUARN_API void FreeiDeviceBackupService(void* table);

/* The private folders. Each unlocked record's plaintext lies in a folder
 * "quarn-<pid>-XXXXXX" made under the first of $XDG_RUNTIME_DIR, $TMPDIR and /tmp that
 * only this user can change; every file in it is made through open folder descriptors, so
 * no part of its path can be swapped for a link. A folder lives as long as its process
 * holds the lock on the folder's "lock" file; CreateDataRecoveryService removes every
 * folder of this user whose lock can be taken (left by a killed run, from any PID
 * namespace), and never one whose process still runs.
 *
 * From the first folder on, SIGINT, SIGTERM, SIGHUP and SIGQUIT, where their action is
 * still the default, remove the folders before they end the process as they would have.
 * A caller with handlers of its own for these, or about to end without exit's clean-up
 * (_exit), calls RemovePrivateFolders first: it removes every private folder of the
 * process at once, is async-signal-safe, and leaves the records to be freed as usual
 * (their lists then name files that are gone). */
QUARN_API void RemovePrivateFolders(void);

/* Reading a listed file. In the lists of an unlocked protected record, the "path" of a
 * picture, attachment or voice memo names the encrypted file in the backup, and "size" is
 * its plaintext length from the manifest: nothing is decrypted to make a list, and a file
 * whose key or ciphertext is missing or damaged is left out as before. Only the
 * databases that the lists are read from are decrypted into the private folder.
 *
 * OpenPlainFile(path), with path a list's "path", decrypts that one file, in memory (or,
 * where memory files cannot be had, into a file without a name in the private folder),
 * and returns a descriptor open for reading at the plaintext's start; the file goes when
 * the caller closes the descriptor. -2 when no unlocked record's lists name path (an
 * unprotected backup's file: read it where it lies); -1 when the file cannot be
 * decrypted (a damaged key, no memory or room) or path is NULL. Any thread, also while
 * another thread reads lists of the same record; the record must stay unfreed until the
 * call returns. Readers that want a path read "/proc/self/fd/<descriptor>". */
QUARN_API int OpenPlainFile(const char* path);

#ifdef __cplusplus
}
#endif

#undef QUARN_CLASS

#endif
