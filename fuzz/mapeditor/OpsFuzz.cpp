/*
 * Runs an input-shaped editor through up to 200 operations. For each operation one byte modulo 26
 * picks the kind and the following bytes give its arguments. Arguments reach a little outside the
 * grid, e.g. -2..52 for columns and -2..32 for rows, so the model sees out-of-range indexes as
 * well. CheckSheets runs after setup and after every operation, so a broken invariant is caught at
 * the step that caused it. Some cases bypass the model and write points straight into the current
 * sheet, then only notify it, so the model's repair logic is tested as well as its own edits.
 */
#include <string>

#include "FuzzEditor.h"
#include "mapeditor/model/TabClipboard.h"

using namespace ravset::mapeditor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader r{data, size};
  fuzz::QuietHost host;
  auto tab = fuzz::MakeEditor(host, r);
  fuzz::CheckSheets(*tab);
  std::string a, b;
  // The loop ends after 200 operations or when the input runs out. An exhausted Reader would
  // return only zeros, so it never starts a new operation.
  for (int op = 0; op < 200 && r.n > 0; ++op) {
    // This pointer is taken before the operation runs, so cases 20 and 21 write into the sheet
    // that was current at the top of the loop.
    CSheet* s = tab->Current();
    switch (r.Byte() % 26) {
      case 0:
        tab->SelectCells(r.Int(-2, 52), r.Int(-2, 32), r.Int(-2, 52), r.Int(-2, 32), r.Byte() & 1);
        break;
      case 1:
        tab->SelectXValues(r.Int(-2, 52), r.Int(-2, 52), r.Byte() & 1);
        break;
      case 2:
        tab->SelectYValues(r.Int(-2, 32), r.Int(-2, 32), r.Byte() & 1);
        break;
      case 3:
        tab->StepValue(r.Byte() & 1 ? 1 : -1);
        break;
      case 4:
        tab->StepActive(r.Int(-1, 50), r.Int(-1, 30), r.Int(-10, 10));
        break;
      case 5:
        tab->InsertPoint(r.Byte() & 1, r.Int(-2, 52));
        break;
      case 6:
        tab->DeletePoint(r.Byte() & 1, r.Int(-2, 52));
        break;
      case 7:
        tab->DeleteSelected(r.Byte() & 1);
        break;
      case 8:
        tab->Interpolate();
        break;
      case 9:
        // The Update and End steps run only when Begin succeeds. The fill drag is also checked
        // between its two updates, so a drag that is only half done must keep the invariants too.
        if (tab->BeginFillDrag()) {
          tab->UpdateFillDrag(r.Int(-60, 60), r.Int(-40, 40));
          fuzz::CheckSheets(*tab);
          tab->UpdateFillDrag(r.Int(-60, 60), r.Int(-40, 40));
          tab->EndFillDrag();
        }
        break;
      case 10:
        if (tab->BeginMoveDrag()) {
          tab->UpdateMoveDrag(r.Int(-60, 60), r.Int(-40, 40));
          tab->EndMoveDrag();
        }
        break;
      case 11:
        tab->SetAxisUse(r.Int(13, 15));
        break;
      case 12:
        tab->ToggleSheetEnabled();
        break;
      case 13: {
        tab->EditBegin(r.Int(-1, 50), r.Int(-1, 30), r.Byte() & 1);
        const char keys[] = "0123456789 ,.-x";
        // Types up to 20 characters chosen from digits, space, comma, dot, minus and 'x', then one
        // of six key codes, and commits about half the time.
        for (int k = r.Int(0, 20); k > 0; --k) {
          const char ch[2] = {keys[r.Byte() % 15], 0};
          tab->EditType(ch);
        }
        tab->EditKeyPress(static_cast<EditKey>(r.Int(0, 5)), r.Byte() & 1);
        if (r.Byte() & 1) tab->EditCommit();
        break;
      }
      case 14:
        tab->Tick(r.Byte() & 1, r.Byte() & 1, r.Byte() % 8 != 0);
        break;
      case 15:
        // The live readings are written straight into the model, with rpm multiplied by ten,
        // before UpdateActualPosition is called with them.
        tab->live.rpm = r.Value() * 10;
        tab->live.tp = r.Value();
        tab->live.iap = r.Value();
        tab->live.tw = r.Value();
        tab->live.tst = r.Value();
        tab->live.status = r.Byte();
        tab->live.absentFlags = r.Byte() & 1 ? LIVE_NO_TP : 0;
        tab->live.blend = r.Int(0, 100);
        tab->UpdateActualPosition();
        break;
      case 16: {
        GraphDragScales g;
        // Both scales come in half steps from 0.5 to 4.0. The curve count comes from the model
        // rather than from the input.
        g.xScale = r.Int(1, 8) * 0.5;
        g.yScale = r.Int(1, 8) * 0.5;
        g.horizontalMin = r.Value();
        g.dataMin = r.Value();
        g.stackOffset = r.Int(0, 20);
        g.curveCount = tab->CurveCount();
        tab->SetModifiers(r.Byte() & 1, r.Byte() & 1);
        tab->BeginGraphDrag();
        tab->DragGraphPoint(r.Int(-3, 1500), r.Value(), r.Value(), g);
        tab->EndGraphDrag();
        break;
      }
      case 17:
        tab->SelectSheet(r.Int(-1, 2));
        break;
      case 18:
        tab->SetCursor(r.Int(-1, 50), r.Int(-1, 30));
        // Copies the selection at the new cursor and pastes it back at once as plain text.
        CopySelectionText(*tab, a);
        PastePlain(*tab, a.data(), a.size());
        break;
      case 19:
        // Copies the whole table in both forms and may switch sheet. The private form is then
        // pasted, possibly into the other sheet.
        CopyEntireTableTexts(*tab, a, b);
        tab->SelectSheet(r.Int(0, 1));
        PastePrivate(*tab, b.data(), b.size());
        break;
      case 20:
        // The host writes points from the image, as after a reload.
        if (s) {
          // Arbitrary points, possibly falling, are written straight into the sheet.
          // NormalizeSheet with NORMALIZE_RESET must bring them back to rising values before
          // CheckSheets runs.
          for (int i = 0; i < s->x.count; ++i) s->x.values[i] = r.Value();
          for (int i = 0; i < s->y.count; ++i) s->y.values[i] = r.Value();
          tab->NormalizeSheet(tab->CurrentIndex(), CHANGE_ALL | NORMALIZE_RESET);
        }
        break;
      case 21:
        if (s) {
          // One x point is overwritten in place and only a CHANGE_X notice follows. The model must
          // keep the axis rising from that notice alone.
          const int i = r.Int(0, s->x.count - 1);
          s->x.values[i] = r.Value();
          tab->NotifyChange(CHANGE_X, 0);
        }
        break;
      case 22:
        // Sends a raw change mask from 0 to 15, either opening or ending a key group.
        tab->NotifyChange(r.Int(0, 15), r.Byte() & 1 ? KEY_GROUP_OPEN : KEY_GROUP_END);
        break;
      case 23:
        tab->SetMonitorLambda(r.Byte() & 1);
        break;
      case 24:
        tab->SelectNextSheet(r.Byte() & 1 ? 1 : -1);
        break;
      case 25:
        tab->SetView(r.Int(0, 4), r.Byte() & 1);
        break;
    }
    fuzz::CheckSheets(*tab);
  }
  return 0;
}
