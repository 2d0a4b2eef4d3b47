// The test form loaded from its description and shown, with the messages
// that the application shows caught.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "tests/support/operator.h"
#include "tests/vcl/test_form.h"

class TestFormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Application->Initialize();
    form = std::make_unique<TTestForm>(Application);
    form->LoadDescription(TTestForm::Published());
    as_operator::ShowForm(form.get());
  }

  MessageCatcher messages;
  std::unique_ptr<TTestForm> form;
};
