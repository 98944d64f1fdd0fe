// The screens' hand-over: who is told, how often and in which order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/cjx_observer.h"
#include "bridge/cjx_subject.h"

namespace {

// Writes "<name>:<message>" for every message it receives into a shared log.
class Recorder : public CjxObserver {
  public:
    Recorder(std::string name, std::vector<std::string>* log, CjxSubject** lastFrom)
        : name_(std::move(name)), log_(log), lastFrom_(lastFrom) {}

    void AcceptMessage(CjxSubject* from, void* message) override {
        *lastFrom_ = from;
        log_->push_back(name_ + ":" + (message ? static_cast<const char*>(message) : "null"));
    }

  private:
    std::string name_;
    std::vector<std::string>* log_;
    CjxSubject** lastFrom_;
};

struct ObserverCase {
    const char* title;
    std::vector<std::string> adds;     // observers added, in order ("a" or "b")
    std::vector<std::string> removes;  // then removed
    std::vector<std::string> expected;
};

}  // namespace

TEST(CjxSubject, NotifiesInRegistrationOrderHonouringRemovals) {
    const std::vector<ObserverCase> cases = {
        {"no observers", {}, {}, {}},
        {"one observer", {"a"}, {}, {"a:m"}},
        {"registration order", {"b", "a"}, {}, {"b:m", "a:m"}},
        {"added twice, told twice", {"a", "b", "a"}, {}, {"a:m", "b:m", "a:m"}},
        {"removal takes every entry", {"a", "b", "a"}, {"a"}, {"b:m"}},
        {"removing an absent one", {"a"}, {"b"}, {"a:m"}},
        {"all removed", {"a", "b"}, {"b", "a"}, {}},
    };
    for (const ObserverCase& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::string> log;
        CjxSubject* from = nullptr;
        Recorder a("a", &log, &from);
        Recorder b("b", &log, &from);
        CjxSubject subject;
        for (const std::string& name : c.adds) subject.AddObserver(name == "a" ? &a : &b);
        for (const std::string& name : c.removes) subject.RemoveObserver(name == "a" ? &a : &b);
        char message[] = "m";
        subject.Notify(message);
        EXPECT_EQ(log, c.expected);
        if (!c.expected.empty()) {
            EXPECT_EQ(from, &subject);
        }
    }
}

TEST(CjxSubject, NullMessageIsPassedThrough) {
    std::vector<std::string> log;
    CjxSubject* from = nullptr;
    Recorder a("a", &log, &from);
    CjxSubject subject;
    subject.AddObserver(&a);
    subject.Notify(nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"a:null"});
}

// Two screens that observe each other, as the main window wires them.
TEST(CjxSubject, ScreensObservingEachOtherHandOverBothWays) {
    struct Screen : CjxSubject, CjxObserver {
        int told = 0;
        void* last = nullptr;
        void AcceptMessage(CjxSubject*, void* message) override {
            ++told;
            last = message;
        }
    };
    Screen list;
    Screen browser;
    list.AddObserver(&browser);
    browser.AddObserver(&list);
    int device = 0;
    list.Notify(&device);
    browser.Notify(nullptr);
    EXPECT_EQ(browser.told, 1);
    EXPECT_EQ(browser.last, &device);
    EXPECT_EQ(list.told, 1);
    EXPECT_EQ(list.last, nullptr);
}
