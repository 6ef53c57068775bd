// TInterface: the reference-counted base of every subsystem object, and the
// registry through which the subsystems reach each other.
#ifndef BRIMEL_CORE_COM_H
#define BRIMEL_CORE_COM_H

#include <atomic>
#include <cstdint>
#include <cstring>

#include "brimel.h"

// Implements slots 0-2 of interface I. A new object has count 0; the first
// reference raises it to 1 and the release that brings it back to 0 destroys
// the object.
template <class I>
class TInterface : public I {
 public:
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    static const TGUID kZero{};
    if (std::memcmp(&iid, &kZero, sizeof(TGUID)) == 0) {
      if (obj) *obj = static_cast<I*>(this);
      AddRef();
      return S_OK_RESULT;
    }
    if (obj) *obj = nullptr;
    return E_NOINTERFACE_RESULT;
  }
  int32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t Release() override {
    int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  int32_t RefCount() const { return refs_.load(std::memory_order_relaxed); }

  // Hands out a new reference to this object's interface.
  I* NewRef() {
    AddRef();
    return this;
  }

 protected:
  TInterface() = default;
  virtual ~TInterface() = default;
  TInterface(const TInterface&) = delete;
  TInterface& operator=(const TInterface&) = delete;

 private:
  std::atomic<int32_t> refs_{0};
};

class TLog;
class TVec;
class TEng;
class TSnd;
class TInp;
class TOGL;
class TVBO;
class TTex;
class TWnd;
class TVFP;

// One plain pointer per subsystem, filled by GetEngine in creation order. The
// registry holds no references. Each object clears its own entry when it is
// destroyed, so code that may run during shutdown (the window procedure, the
// font release, log lines) tests the entry before using it and never reaches
// a destroyed object.
struct TRegistry {
  TLog* Log = nullptr;
  TVec* Vec = nullptr;
  TEng* Eng = nullptr;
  TSnd* Snd = nullptr;
  TInp* Inp = nullptr;
  TOGL* OGL = nullptr;
  TVBO* VBO = nullptr;
  TTex* Tex = nullptr;
  TWnd* Wnd = nullptr;
  TVFP* VFP = nullptr;
};

extern TRegistry Registry;

#endif  // BRIMEL_CORE_COM_H
