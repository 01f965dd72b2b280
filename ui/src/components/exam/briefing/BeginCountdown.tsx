import { useEffect, useState } from "react";

/** "3", "2", "1" one second apart, then `onDone` one second after "1". */
export function BeginCountdown({ onDone }: { onDone: () => void }) {
  const [count, setCount] = useState(3);
  useEffect(() => {
    const timer = window.setTimeout(() => (count > 1 ? setCount(count - 1) : onDone()), 1000);
    return () => window.clearTimeout(timer);
  }, [count, onDone]);
  return (
    <div className="begin-countdown" role="status" aria-live="assertive">
      <span key={count} className="begin-countdown-number">
        {count}
      </span>
      <span className="begin-countdown-label">Get ready…</span>
    </div>
  );
}
