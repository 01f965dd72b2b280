import { useNavigate } from "react-router";
import { Svg } from "../ui/icons";

/** A left arrow and its text, leading to `to`. */
export function BackButton({ to, children }: { to: string; children: string }) {
  const navigate = useNavigate();
  return (
    <button type="button" className="my-results-back" onClick={() => void navigate(to)}>
      <Svg>
        <path d="M19 12H5M12 19l-7-7 7-7" />
      </Svg>
      {children}
    </button>
  );
}
