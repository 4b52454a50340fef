#pragma once

// The object counts of the layer: a new object holds one reference; forget() releases one and
// deletes the object with the last.
class CReferenceCounter
{
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    virtual void remember() { ++nbReference; }
    virtual void forget()
    {
        if (--nbReference == 0)
            delete this;
    }
    long getNbReference() const { return nbReference; }

private:
    long nbReference = 1;
};

// Makes slot hold one reference of object (null allowed), releasing the one it held before.
template <class T> void holdReference(T*& slot, T* object)
{
    if (object != nullptr)
        object->remember();
    if (slot != nullptr)
        slot->forget();
    slot = object;
}
