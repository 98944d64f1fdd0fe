/*
 * Root of every class of the library and of the program's record classes. Besides the
 * virtual destructor it carries a liveness marker (own address twice, then a zero word)
 * that code tests before using an object handed across threads or boundaries.
 */
#ifndef QUARN_VQ_BASE_H
#define QUARN_VQ_BASE_H

class VqBase {
  public:
    VqBase();
    VqBase(const VqBase& other);
    VqBase& operator=(const VqBase& other);
    virtual ~VqBase();

    // True while the object is constructed and not yet destroyed.
    bool IsAlive() const;

  private:
    const void* self_;
    const void* selfCopy_;
    const void* zero_;
};

#endif
