import type { AnswerFileOffer as Offer } from "./useAnswerFileOffer";
import "../../styles/exam/AnswerFileOffer.css";

/** Offered when the answers cannot reach the exam server: keep them in a file for the invigilator. */
export function AnswerFileOffer({ offer }: { offer: Offer }) {
  if (!offer.shown) return null;
  return (
    <section className="answer-file-offer" aria-labelledby="answer-file-offer-title">
      <h2 id="answer-file-offer-title">The exam server cannot be reached</h2>
      <p>
        Your answers are safe on this computer. To hand them in another way, save them to a file (a USB stick, for
        example) and give it to your invigilator. Only your school can open it.
      </p>
      {offer.savedTo ? <p className="answer-file-saved">Saved in {offer.savedTo}</p> : null}
      <button type="button" onClick={offer.save} disabled={offer.saving}>
        {offer.saving ? "Saving…" : "Save my answers to a file"}
      </button>
    </section>
  );
}
