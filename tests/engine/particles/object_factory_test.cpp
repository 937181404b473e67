// The class-name registry: exact names, the first registration winning, type names, copies of the
// dynamic class, and a name of another family refused.
#include "particles/object_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace {

// Objects are made from a registered string, types are looked up by their typeid name, and copies
// keep the class of the source object. Base and Derived form one family and Unrelated another,
// which lets the tests tell a right class from a wrong one by dynamic_cast. The virtual
// destructors make that cast possible and let a unique_ptr to Base delete a Derived.
struct Base {
    virtual ~Base() = default;
    int value = 1;
};
struct Derived : Base {
    int extra = 2;
};
struct Unrelated {
    virtual ~Unrelated() = default;
};

TEST(ObjectFactory, CreatesByExactNameAndNamesTypes) {
    QX::ObjectFactory factory;
    EXPECT_EQ(QX::ObjectFactory::instancePtr(), &factory);
    factory.registerCreator<Derived>("Derived");
    factory.registerCreator<Base>("Derived");  // the first registration wins
    factory.registerCreator<Unrelated>("Unrelated");
    std::unique_ptr<Base> made(factory.createAs<Base>("Derived"));
    ASSERT_NE(dynamic_cast<Derived*>(made.get()), nullptr);
    EXPECT_EQ(factory.create("derived"), nullptr);
    EXPECT_EQ(factory.createAs<Base>("nothing"), nullptr);
    // The name is registered, but its class is no Base, so the result is null instead of a wrongly
    // typed pointer.
    EXPECT_EQ(factory.createAs<Base>("Unrelated"), nullptr);
    EXPECT_EQ(factory.getRegisteredName(typeid(Derived).name()), "Derived");
    // Base lost its only registration to Derived, so it has no name to give.
    EXPECT_EQ(factory.getRegisteredName(typeid(Base).name()), "");
}

TEST(ObjectFactory, ClonesTheDynamicClass) {
    QX::ObjectFactory factory;
    factory.registerCreator<Derived>("Derived");
    Derived source;
    source.value = 10;
    source.extra = 11;
    std::unique_ptr<Base> copy(factory.clone<Base>(source));
    ASSERT_NE(dynamic_cast<Derived*>(copy.get()), nullptr);
    EXPECT_EQ(copy->value, 10);
    EXPECT_EQ(static_cast<Derived*>(copy.get())->extra, 11);
    Base plain;
    plain.value = 4;
    // Base is not registered in this factory, yet its clone must still work.
    std::unique_ptr<Base> plainCopy(factory.clone<Base>(plain));
    ASSERT_NE(plainCopy, nullptr);
    EXPECT_EQ(typeid(*plainCopy), typeid(Base));
    EXPECT_EQ(plainCopy->value, 4);
}

}  // namespace
