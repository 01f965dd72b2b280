// The file offer on the exam screen:
//
//   const offer = useAnswerFileOffer({ handInFailedForGood });
//   offer.shown          // this build can seal a file, and the hand-in failed for good or the server stayed away
//   offer.save()         // asks the host for a folder, then seals and writes the answers there
//   offer.saving, offer.savedTo
import { useCallback, useEffect, useState } from "react";
import { useStore } from "react-redux";
import { setNotification } from "../../../store/NotificationStore";
import type { AppStore } from "../../../store/Store";
import { newNotification } from "../../../helpers/notification";
import { getHostBridge, type HostBridge } from "../../hooks/hostBridge";
import { useInternetStatus } from "../../hooks/useInternetStatus";
import {
  answerFileName,
  answerFileOffered,
  buildAnswerFileText,
  parseAnswerFileSaved,
  SERVER_AWAY_OFFER_MS,
} from "./answerFile";

export interface AnswerFileOffer {
  shown: boolean;
  saving: boolean;
  savedTo: string | null;
  save: () => void;
}

const savedNotice = (path: string) => `Your answers are saved in ${path}. Give this file to your invigilator.`;

export function useAnswerFileOffer({
  sessionId,
  handInFailedForGood,
  bridge = getHostBridge(),
}: {
  /** The session in hand; a practice attempt has none and is never offered a file. */
  sessionId: string | null | undefined;
  handInFailedForGood: boolean;
  bridge?: HostBridge | null;
}): AnswerFileOffer {
  const store = useStore() as AppStore;
  const [available, setAvailable] = useState(false);
  const [saving, setSaving] = useState(false);
  const [savedTo, setSavedTo] = useState<string | null>(null);

  // Only a host built with the school's key can seal a file; a browser never offers one.
  useEffect(() => {
    if (!bridge) return;
    let gone = false;
    bridge.invoke("plugin:answers|can_save").then(
      (answer) => !gone && setAvailable((answer as { available?: unknown } | null)?.available === true),
      (error: unknown) => console.error("Could not ask the host about answer files:", error),
    );
    return () => {
      gone = true;
    };
  }, [bridge]);

  // Whether the exam server has been out of reach for the whole of the last SERVER_AWAY_OFFER_MS:
  // each change of reachability starts the wait again, and coming back ends it at once.
  const online = useInternetStatus();
  const [awayLong, setAwayLong] = useState(false);
  useEffect(() => {
    const timer = window.setTimeout(() => setAwayLong(!online), online ? 0 : SERVER_AWAY_OFFER_MS);
    return () => window.clearTimeout(timer);
  }, [online]);

  const save = useCallback(() => {
    if (!bridge || saving) return;
    const { exam, student } = store.getState();
    const meta = exam.exam;
    const who = student.student;
    const contents = buildAnswerFileText({
      meta,
      student: who,
      responses: exam.responses,
      timeLeft: exam.time,
      lastSyncedAt: exam.lastSyncedAt,
      now: new Date(),
    });
    if (!contents) return;
    setSaving(true);
    bridge
      .invoke("plugin:answers|save_to_file", { contents, fileName: answerFileName(who, meta) })
      .then(parseAnswerFileSaved)
      .then(
        (outcome) => {
          if (!outcome.saved) return;
          setSavedTo(outcome.path);
          store.dispatch(setNotification(newNotification("success", savedNotice(outcome.path))));
        },
        (error: unknown) => {
          const reason = error instanceof Error ? error.message : String(error);
          store.dispatch(setNotification(newNotification("error", `Your answers could not be saved to a file: ${reason}`)));
        },
      )
      .finally(() => setSaving(false));
  }, [bridge, saving, store]);

  const shown = available && Boolean(sessionId) && answerFileOffered({ handInFailedForGood, serverAwayLong: awayLong && !online });
  return { shown, saving, savedTo, save };
}
