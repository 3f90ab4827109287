#pragma once
// A file layer under SQLite that fails as a sick disk does: it stands in
// front of the default layer while it is installed, forwards everything,
// and makes the calls on files whose path contains `pathPart` fail with the
// SQLite result given (0 = the call goes through). A full disk shows as a
// shared-memory index that cannot grow; a held lock as a busy lock; and so
// on. Install it in a test's scope only.
#include <sqlite3.h>

#include <cstring>
#include <string>

namespace vhtest {

struct DiskFaults {
    std::string pathPart;   // which files are sick ("" = none)
    int openMain = 0;       // opening the database file itself
    int openShm = 0;        // opening its "-shm" index file
    int read = 0;           // reading
    int write = 0;          // writing
    int lock = 0;           // taking a lock
    int shmMap = 0;         // mapping (growing) the "-shm" index
};

class FaultVfs {
public:
    explicit FaultVfs(DiskFaults faults) {
        faults_() = std::move(faults);
        real_() = sqlite3_vfs_find(nullptr);
        vfs_ = *real_();
        vfs_.zName = "vh-faulty";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_()->szOsFile;
        vfs_.xOpen = &open;
        vfs_.pAppData = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_(), 1);
    }
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    static DiskFaults& faults() { return faults_(); }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;   // the real layer's file, right after this struct
        bool sick;
    };

    static DiskFaults& faults_() {
        static DiskFaults f;
        return f;
    }
    static sqlite3_vfs*& real_() {
        static sqlite3_vfs* v = nullptr;
        return v;
    }
    static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
    static int fault(sqlite3_file* f, int DiskFaults::*which) { return of(f)->sick ? faults_().*which : 0; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        File* f = of(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const std::string path = name ? name : "";
        f->sick = !faults_().pathPart.empty() && path.find(faults_().pathPart) != std::string::npos;
        if (f->sick && (flags & SQLITE_OPEN_MAIN_DB) && faults_().openMain) {
            file->pMethods = nullptr;
            return faults_().openMain;
        }
        int rc = real_()->xOpen(real_(), name, f->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            file->pMethods = nullptr;
            return rc;
        }
        static const sqlite3_io_methods methods = makeMethods();
        file->pMethods = &methods;
        return SQLITE_OK;
    }

    static sqlite3_io_methods makeMethods() {
        sqlite3_io_methods m{};
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) {
            int rc = of(f)->real->pMethods ? of(f)->real->pMethods->xClose(of(f)->real) : SQLITE_OK;
            return rc;
        };
        m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
            if (int rc = fault(f, &DiskFaults::read)) return rc;
            return of(f)->real->pMethods->xRead(of(f)->real, b, n, o);
        };
        m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
            if (int rc = fault(f, &DiskFaults::write)) return rc;
            return of(f)->real->pMethods->xWrite(of(f)->real, b, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) { return of(f)->real->pMethods->xTruncate(of(f)->real, s); };
        m.xSync = [](sqlite3_file* f, int fl) { return of(f)->real->pMethods->xSync(of(f)->real, fl); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) { return of(f)->real->pMethods->xFileSize(of(f)->real, s); };
        m.xLock = [](sqlite3_file* f, int l) {
            if (int rc = fault(f, &DiskFaults::lock)) return rc;
            return of(f)->real->pMethods->xLock(of(f)->real, l);
        };
        m.xUnlock = [](sqlite3_file* f, int l) { return of(f)->real->pMethods->xUnlock(of(f)->real, l); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* r) {
            return of(f)->real->pMethods->xCheckReservedLock(of(f)->real, r);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* a) {
            return of(f)->real->pMethods->xFileControl(of(f)->real, op, a);
        };
        m.xSectorSize = [](sqlite3_file* f) { return of(f)->real->pMethods->xSectorSize(of(f)->real); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return of(f)->real->pMethods->xDeviceCharacteristics(of(f)->real);
        };
        m.xShmMap = [](sqlite3_file* f, int pg, int sz, int extend, void volatile** p) {
            if (of(f)->sick && faults_().openShm) return faults_().openShm;
            if (int rc = fault(f, &DiskFaults::shmMap)) return rc;
            return of(f)->real->pMethods->xShmMap(of(f)->real, pg, sz, extend, p);
        };
        m.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
            return of(f)->real->pMethods->xShmLock(of(f)->real, o, n, fl);
        };
        m.xShmBarrier = [](sqlite3_file* f) { of(f)->real->pMethods->xShmBarrier(of(f)->real); };
        m.xShmUnmap = [](sqlite3_file* f, int d) { return of(f)->real->pMethods->xShmUnmap(of(f)->real, d); };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
            // No memory map while the disk is sick: every read goes through xRead.
            if (of(f)->sick) {
                *p = nullptr;
                return SQLITE_OK;
            }
            return of(f)->real->pMethods->xFetch(of(f)->real, o, n, p);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
            if (of(f)->sick) return SQLITE_OK;
            return of(f)->real->pMethods->xUnfetch(of(f)->real, o, p);
        };
        return m;
    }

    sqlite3_vfs vfs_{};
};

}  // namespace vhtest
