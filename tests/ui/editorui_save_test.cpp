// Saving from the main window while the metadata editor holds a value that no
// record reader takes: nothing is written, an error box says why, the model
// stays open; once the value is corrected, Save writes it.

#include "data/editor.h"
#include "editor_window_fixture.h"
#include "lib/lua/loader.h"
#include "lib/ui/scrollarea.h"
#include "lib/ui/table.h"
#include "lib/ui/textinputfield.h"
#include "lib/ui/window.h"
#include "metadatatable_test_support.h"
#include "ui/editorui.h"
#include "ui/metadataeditor.h"
#include "ui/metadatatemplates.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using test_support::Entry;
using test_support::K;
using test_support::Map;

const char* const kBusFile = "res/models/model/vehicle/bus/city_bus.mdl";

// The window fixture registers the metadata records, as start-up does.
class EditorUISaveTest : public test_support::EditorWindowTest {};

TEST_F(EditorUISaveTest, APendingMetadataErrorKeepsSaveFromWritingAndSaysWhy) {
  m_ui->OpenModelFile(kBus);
  ASSERT_GE(editor->GetModelId(), 0);
  // The carrier as a free text field, so that a name of no carrier can be typed.
  const lua::Table schema = Map({{"transportVehicle", Entry("Transport vehicle", "TABLE")},
                                 {"transportVehicle.carrier", Entry("Carrier", "STRING")}});
  auto* metadataEditor = new UI::MetadataEditor(&editor->GetModelData(), editor->GetModelId(), schema,
                                                UI::MakeMetadataKey2Value(), UI::MakeMetadataTemplates());
  m_ui->GetMetadataWindow()->SetContent(metadataEditor);
  m_ui->GetMetadataWindow()->SetVisible(true, true);
  UI::MetadataTable* table = metadataEditor->GetMetadataTable();
  table->SetExpanded(K({"transportVehicle"}), true, false);
  NextFrame();
  UI::CComponent* cell = table->GetTable()->GetItem(table->GetRowIndex(K({"transportVehicle", "carrier"})), 1);
  auto* field = test_support::FindFirst<UI::CTextInputField>(cell);
  ASSERT_NE(field, nullptr);
  test_support::FindFirst<UI::ScrollArea>(metadataEditor)->EnsureVisible(field, 0);
  NextFrame();
  ClickOn(field);
  TypeKey(SDLK_END);
  for (int i = 0; i < 4; ++i) TypeKey(SDLK_BACKSPACE);  // "ROAD"
  TypeText("TRAMX");
  NextFrame();
  ASSERT_TRUE(metadataEditor->HasWriteError());

  const std::string before = test_support::ReadFile(kBusFile);
  {
    test_support::DialogRecorder dialogs;
    testing::internal::CaptureStderr();
    m_ui->Save();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].kind, message_box::KIND_ERROR);
    EXPECT_NE(dialogs.Shown()[0].text.find("metadata.transportVehicle.carrier: invalid carrier: TRAMX"),
              std::string::npos)
        << dialogs.Shown()[0].text;
  }
  EXPECT_EQ(test_support::ReadFile(kBusFile), before);
  EXPECT_GE(editor->GetModelId(), 0);

  TypeKey(SDLK_BACKSPACE);
  NextFrame();
  ASSERT_FALSE(metadataEditor->HasWriteError());
  m_ui->Save();
  const lua::Table saved = lua::Loader().Deserialize(kBusFile, "", false);
  EXPECT_EQ(saved.GetTable("metadata").GetTable("transportVehicle").GetString("carrier"), "TRAM");
}

}  // namespace
