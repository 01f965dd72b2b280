import { SentenceCase } from "../../helpers/casing";
import type { StatusType } from "../../store/PortalStore";

/** The card's text: the message in sentence casing, or the retry countdown when there is none. */
export function statusCardText(message: string, countdownSecs: number): string {
  return message ? SentenceCase(message) : `Could not submit response. Retrying in ${countdownSecs} secs`;
}

/** The main button's label: "Submit" for a question; "Retry now" for the first three cards, then "Retry". */
export function statusCardMainLabel(type: StatusType, retries: number): string {
  if (type === "warning") return "Submit";
  return retries <= 3 ? "Retry now" : "Retry";
}
